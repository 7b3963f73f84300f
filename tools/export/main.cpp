// orvix-export: logs in as the viewer does, plays a span of the recording as fast as it can be
// decoded and writes it to an MP4 file: the group of four cameras as the display composes it,
// or one camera at its own size, with the shown time burned in at the bottom.

#include <unistd.h>

#include <QGuiApplication>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/headless/progress_bar.h"
#include "tools/headless/span_job.h"
#include "wire/calendar.h"

namespace {

using orvix::ClipExporter;
using orvix::SpanJob;

// The bar on standard error while the span is exported, when a person is watching it.
void DrawExportProgress(const ClipExporter& exporter, double spanSeconds, double elapsed) {
  // Progress is the exported video's length against the span. The rate divides it by wall time, so
  // 30 s exported in 10 s shows 3.0x.
  const double done = exporter.DurationSeconds();
  char tail[96];
  std::snprintf(tail, sizeof tail, "%.1f of %.1f s  %.1fx real time", done, spanSeconds, elapsed > 0 ? done / elapsed : 0.0);
  // A span of zero gives an empty bar rather than a division by zero.
  orvix::DrawProgressBar(spanSeconds > 0 ? done / spanSeconds : 0, tail);
}

}  // namespace

int main(int argc, char** argv) {
  orvix::cli::CommandLine line(orvix::ClientProgram(
      "orvix-export",
      "Logs in, plays the recording from --from to --to (or to the end of the recording) as fast\n"
      "as it can be decoded and writes it to an MP4 file with H.264 video: the four cameras of\n"
      "the group as the display shows them, or one camera at its own size. Times are shown times,\n"
      "as the form shows them (the recorder's zone and daylight saving).",
      {{"--from", "\"YYYY-MM-DD HH:MM:SS\"", "the first moment to export"},
       {"--to", "\"YYYY-MM-DD HH:MM:SS\"", "the moment the span ends (pictures from then on are left out)"},
       {"--channel", "N", "one camera, 1..16, at its own size"},
       {"--group", "G", "the four cameras of group 1..4 (default 1)"},
       {"--no-stamp", "", "leave the shown time out of the pictures"},
       {"--out", "FILE.mp4", "the file to write; made under FILE.mp4.part and renamed when whole"}}));
  orvix::ClientArguments args;
  int channel = 0;
  int group = 1;
  // A parse outcome other than running, a bad login argument, or a channel or group outside its
  // range ends here; Finish gives the exit code.
  if (line.Parse(argc, argv) != orvix::cli::CommandLine::Outcome::kRun || !orvix::ReadClientArguments(line, "orvix-export", args) ||
      !line.Read("--channel", 1, 16, channel) || !line.Read("--group", 1, 4, group)) {
    return line.Finish();
  }
  const auto from = orvix::ParseShownTime(line.Value("--from"));
  const auto to = orvix::ParseShownTime(line.Value("--to"));
  const std::string out = line.Value("--out");
  bool usable = true;
  // The checks run in order, and only the first problem is reported.
  if (!from) usable = line.Refuse("--from", "give the first moment as \"YYYY-MM-DD HH:MM:SS\"");
  else if (!to) usable = line.Refuse("--to", "give the last moment as \"YYYY-MM-DD HH:MM:SS\"");
  else if (orvix::SecondsFromRecord(*to) <= orvix::SecondsFromRecord(*from)) usable = line.Refuse("--to", "the span ends before it starts");
  else if (line.Has("--channel") && line.Has("--group")) usable = line.Fail("--channel and --group cannot be given together");
  else if (out.empty()) usable = line.Refuse("--out", "name the MP4 file to write");
  if (!usable) return line.Finish();

  // Without a display the program still runs, and a platform the user set is kept; this must be
  // set before the application is made.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  using namespace orvix;

  // --channel 6 gives group index 1 and camera 1 within it; without --channel, channel is 0 and
  // --group 1..4 becomes 0..3.
  const int wantedGroup = channel ? (channel - 1) / 4 : group - 1;
  ClipExporter::Settings settings;
  settings.path = out;
  settings.camera = channel ? (channel - 1) % 4 : ClipExporter::kWholeGroup;
  settings.stamp = !line.Has("--no-stamp");
  settings.from = from;
  settings.to = to;
  ClipExporter exporter(settings);

  Session::Options options;
  options.presenter = &exporter;  // the camera titles go to it too
  options.pauses.beforeDisplayReset = std::chrono::milliseconds(0);
  // The live stream's last records arrive and are decoded during this pause, before the search.
  options.pauses.searchEntry = std::chrono::milliseconds(300);
  HeadlessClient client(args, options);
  client.printStatus = args.verbose;

  // The end second is counted in: 10:00:00 to 10:00:09 is 10 s.
  const double spanSeconds = static_cast<double>(SecondsFromRecord(*to) - SecondsFromRecord(*from) + 1);
  // The bar is drawn only when standard error is a terminal, so redirected output holds no bar
  // lines.
  const bool showBar = ::isatty(STDERR_FILENO) == 1;
  QTimer bar;
  bar.setInterval(200);
  SpanJob span(client, exporter, wantedGroup, *from);
  // The lambda holds exporter, spanSeconds and span by reference; all of them outlive the event
  // loop in main.
  QObject::connect(&bar, &QTimer::timeout, [&] { DrawExportProgress(exporter, spanSeconds, span.Elapsed()); });
  if (showBar) bar.start();

  int exitCode = 1;
  span.Start([&](SpanJob::Result result) {
    bar.stop();
    // Ends the bar's line so the messages below start on a line of their own.
    if (showBar) std::fputc('\n', stderr);
    // Progress is read before Finish or Abandon, and its picture count is what the summary
    // reports.
    const ClipExporter::Progress p = exporter.progress();
    const double seconds = exporter.DurationSeconds();
    const double elapsed = span.Elapsed();
    std::string written;
    switch (result) {
      case SpanJob::Result::kDone:
        // The file named on the command line is the one asked for, whatever was there before.
        if (exporter.Finish(out, Mp4Writer::Existing::kReplace)) {
          written = out;
          exitCode = 0;
        } else if (p.pictures == 0) {
          std::fprintf(stderr, "orvix-export: nothing recorded from %s to %s\n", line.Value("--from").c_str(),
                       line.Value("--to").c_str());
        } else {
          std::fprintf(stderr, "orvix-export: %s\n", exporter.Error().c_str());
        }
        break;
      case SpanJob::Result::kCutShort:
        // The export is kept under the partial name only when some pictures came and that file
        // could be finished; otherwise it is abandoned.
        if (p.pictures > 0 && exporter.Finish(PartialName(out), Mp4Writer::Existing::kReplace)) {
          written = PartialName(out);
          std::fprintf(stderr, "orvix-export: %s; what came is kept in %s\n", span.Problem().c_str(), written.c_str());
        } else {
          exporter.Abandon();
          std::fprintf(stderr, "orvix-export: %s\n", span.Problem().c_str());
        }
        break;
      case SpanJob::Result::kNoRecording:
        exporter.Abandon();
        std::fprintf(stderr, "orvix-export: no recording from %s to %s: %s\n", line.Value("--from").c_str(),
                     line.Value("--to").c_str(), span.Problem().c_str());
        break;
      case SpanJob::Result::kLoginRefused:
        exporter.Abandon();
        std::fprintf(stderr, "orvix-export: login refused: %s\n", span.Problem().c_str());
        break;
      case SpanJob::Result::kTakerFailed:
        exporter.Abandon();
        std::fprintf(stderr, "orvix-export: %s\n", span.Problem().c_str());
        break;
    }
    // Only a finished file is summarised, on standard output; the errors go to standard error.
    if (!written.empty()) {
      std::error_code e;
      // The error_code form does not throw; a size that cannot be read is printed as 0.
      const auto bytes = std::filesystem::file_size(written, e);
      std::printf("wrote %s: %llu pictures, %.2f s, %llu bytes, %.1fx real time\n", written.c_str(),
                  static_cast<unsigned long long>(p.pictures), seconds, e ? 0ull : static_cast<unsigned long long>(bytes),
                  elapsed > 0 ? seconds / elapsed : 0.0);
      std::fflush(stdout);
    }
    // The client disconnects and quits only after the result is reported.
    client.DisconnectAndQuit();
  });
  app.exec();
  // Stays 1 unless the export finished and the file asked for was written.
  return exitCode;
}
