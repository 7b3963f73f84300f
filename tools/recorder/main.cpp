// orvix-recorder: a recorder to talk to, for tests, demos and benchmarks of the viewer.

#include <signal.h>

#include <cstdio>

extern "C" {
#include <libavutil/log.h>
}

#include "cli/command_line.h"
#include "tools/recorder/events_file.h"
#include "tools/recorder/options.h"
#include "tools/recorder/request_log.h"
#include "tools/recorder/server.h"

namespace {

// Set only between installing the handlers and Run's return, so OnSignal reaches the server while
// it runs and does nothing once main has cleared it.
orvix::recorder::Server* g_server = nullptr;

void OnSignal(int) {
  // Stop makes Run return; main then prints the stopped line and exits with Run's code.
  if (g_server) g_server->Stop();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvix::recorder;
  const ParseResult parsed = ParseOptions(argc, argv);
  if (parsed.help) {
    std::fputs(HelpText().c_str(), stdout);
    return 0;
  }
  if (parsed.version) {
    std::printf("orvix-recorder %s\n", orvix::cli::ProjectVersion());
    return 0;
  }
  if (!parsed.ok) {
    std::fprintf(stderr, "orvix-recorder: %s (see orvix-recorder --help)\n", parsed.error.c_str());
    // Exit code 2 marks a command-line or events-file problem and 1 a failure to open the log or
    // to listen; help and version exit 0.
    return 2;
  }
  const RecorderOptions& options = parsed.options;
  RequestLog log(options.quiet, options.logFile);
  if (!log.ok()) {
    std::fprintf(stderr, "orvix-recorder: cannot write %s\n", options.logFile.c_str());
    return 1;
  }
  Server server(options, log);
  if (!options.eventsFile.empty()) {
    std::string error;
    if (!WriteEventsFile(options.eventsFile, server.events(), server.recording(), options, error)) {
      std::fprintf(stderr, "orvix-recorder: cannot write the events to %s: %s\n", options.eventsFile.c_str(),
                   error.c_str());
      return 2;
    }
  }
  if (!server.Listen()) {
    std::fprintf(stderr, "orvix-recorder: %s\n", server.error().c_str());
    return 1;
  }
  // The encoder's start-up chatter is not ours to print unless asked for.
  if (!options.encoderLog) av_log_set_level(AV_LOG_ERROR);
  // Set before the handlers are installed, so a signal that comes right away finds the server.
  g_server = &server;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // Ignored so a write to a client that has gone away fails with an error instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);

  std::printf("orvix-recorder listening on %s port %u (%s %dx%d, %u channels, user \"%s\")\n",
              options.bindAddress.c_str(), server.port(), options.pal ? "PAL" : "NTSC", options.width,
              options.pictureHeight(), options.channels, options.user.c_str());
  // Flushed so a program reading standard output through a pipe gets this line, with the port that
  // --port 0 picked, before Run blocks.
  std::fflush(stdout);
  const int code = server.Run();
  g_server = nullptr;
  std::printf("orvix-recorder stopped\n");
  return code;
}
