// orvix-probe: connects to a recorder as the viewer does, logs in, and reports the login
// chain, the recorder's clock and device, the recording range and a summary of the live
// stream, then disconnects cleanly. Exit status 0 only when every step succeeded.

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "link/control_ids.h"
#include "link/status_texts.h"
#include "tools/headless/headless_client.h"

namespace {

void PrintUsage() {
  std::printf(
      "usage: orvix-probe HOST PORT --user ID --password PW [--seconds N] [--verbose]\n"
      "Logs in to the recorder at HOST:PORT, prints each status text, the recorder's clock and\n"
      "device, the recording range and a summary of N seconds of live video (default 5),\n"
      "then disconnects. Exit status 0 only when every step succeeded.\n");
}

bool IsFailureText(const std::string& s) {
  return s != orvix::status::kPleaseWait && s != orvix::status::kConnectionSuccess && s != orvix::status::kSuccess &&
         s != orvix::status::kDisconnected;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  orvix::ClientArguments args;
  const bool parsed = orvix::ParseClientArguments(argc, argv, {"--seconds"}, args);
  const double seconds = std::atof(args.Flag("--seconds", "5").c_str());
  if (!parsed || seconds <= 0) {
    PrintUsage();
    return 2;
  }
  QCoreApplication app(argc, argv);
  using namespace orvix;

  Session::Options options;
  options.decodePictures = false;  // the probe counts records; it shows no picture
  HeadlessClient client(args, options);
  HeadlessView& view = client.view();
  Session& session = client.session();
  ViewState& state = session.state();
  Connection& connection = session.connection();
  DecodeThread& decode = session.decoder();

  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  Clock::time_point firstRecord{};
  DecodeThread::Counts atFirst{};
  bool failed = false;
  int exitCode = 1;

  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const auto now = Clock::now();
    for (const std::string& s : view.StatusHistory()) failed = failed || IsFailureText(s);
    const auto totals = decode.Totals();
    if (firstRecord == Clock::time_point{} && totals.records > 0) {
      firstRecord = now;
      atFirst = totals;
      std::printf("first record after %.0f ms\n", std::chrono::duration<double, std::milli>(now - started).count());
    }
    const bool timedOut = firstRecord == Clock::time_point{} && now - started > std::chrono::seconds(15);
    const bool done = firstRecord != Clock::time_point{} &&
                      now - firstRecord >= std::chrono::duration<double>(seconds);
    if (!(failed || timedOut || done)) return;
    poll.stop();

    const RecorderClock::Rules rules = session.clock().Snapshot();
    std::printf("recorder clock: zone offset %d min, daylight saving %s (start %u/%u/%u/%u %02u:00, end %u/%u/%u/%u %02u:00, shift %d min)\n",
                rules.zoneOffset, rules.dstEnabled ? "on" : "off", rules.dstStartMonth, rules.dstStartWeek,
                rules.dstStartWeekday, rules.dstStartDay, rules.dstStartHour, rules.dstEndMonth, rules.dstEndWeek,
                rules.dstEndWeekday, rules.dstEndDay, rules.dstEndHour, rules.dstShift);
    std::printf("device: %u channels, %s\n", static_cast<unsigned>(state.channelCount.load()),
                state.frameTicks.load() == kFrameTicksPal ? "PAL" : "NTSC");
    std::printf("recording: %s to %s\n", Trimmed(view.ControlText(control::kRecordedStartText)).c_str(),
                Trimmed(view.ControlText(control::kRecordedEndText)).c_str());
    const auto end = decode.Totals();
    const double span = std::chrono::duration<double>(now - firstRecord).count();
    if (firstRecord != Clock::time_point{} && span > 0) {
      std::printf("live: %.1f records/s, %llu key frames, %.0f kB/s over %.1f s\n",
                  (end.records - atFirst.records) / span, static_cast<unsigned long long>(end.keyFrames),
                  (end.bytes - atFirst.bytes) / span / 1000.0, span);
    }
    if (timedOut && !failed) std::printf("no live video within 15 s\n");
    exitCode = (done && !failed && end.records > 0) ? 0 : 1;
    client.DisconnectAndQuit();
  });

  connection.Connect();
  poll.start();
  app.exec();
  return exitCode;
}
