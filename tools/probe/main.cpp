// orvix-probe: connects to a recorder as the viewer does, logs in, and reports the login
// chain, the recorder's clock and device, the recording range and a summary of the live
// stream, then disconnects cleanly. Exit status 0 only when every step succeeded.

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "tools/headless/headless_client.h"
#include "wire/packed_date_time.h"

namespace {

// Live video that brings no new record for this long has stalled.
constexpr std::chrono::seconds kStallLimit{3};
// Live video must start within this long of the connect.
constexpr std::chrono::seconds kFirstRecordLimit{15};

// Whether an outcome says the link or the login failed.
bool IsFailure(const orvix::ControlOutcome& outcome) {
  using namespace orvix;
  // A status word counts as a failure unless it is one of four: please wait, connection success,
  // success or disconnected; any other word fails the probe.
  if (const auto* s = std::get_if<outcome::Status>(&outcome)) {
    return s->word != StatusWord::kPleaseWait && s->word != StatusWord::kConnectionSuccess &&
           s->word != StatusWord::kSuccess && s->word != StatusWord::kDisconnected;
  }
  // Outcomes that are neither a status, a lost link nor a refused connect (a known record range,
  // say) never count as failures.
  return std::holds_alternative<outcome::LinkFailed>(outcome) || std::holds_alternative<outcome::ConnectRefused>(outcome);
}

// The recorder sends dates and times packed; they are unpacked, moved onto the recorder's shown
// clock and printed as "YYYY/MM/DD HH:MM:SS".
std::string RecordedTime(const orvix::RecorderClock& clock, uint32_t date, uint32_t time) {
  orvix::DateTimeRecord t{};
  orvix::UnpackDateTime(date, time, t);
  t = clock.ToShownTime(t);
  char text[40];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  orvix::cli::CommandLine line(orvix::ClientProgram(
      "orvix-probe",
      "Logs in to the recorder at HOST:PORT, prints each status text, the recorder's clock and\n"
      "device, the recording range and a summary of the live video, then disconnects. Fails\n"
      "when the login fails, when no live video comes within 15 s, or when the video stops\n"
      "for 3 s or brings no key frame within the time watched.",
      {{"--seconds", "N", "seconds of live video to watch (default 5)"}}));
  orvix::ClientArguments args;
  double seconds = 5;
  // Any parse outcome but kRun, a bad client argument or a --seconds value outside 0.1..86400 ends
  // here with the status Finish returns, before any Qt object exists.
  if (line.Parse(argc, argv) != orvix::cli::CommandLine::Outcome::kRun || !orvix::ReadClientArguments(line, "orvix-probe", args) ||
      !line.ReadNumber("--seconds", 0.1, 86400.0, seconds)) {
    return line.Finish();
  }
  QCoreApplication app(argc, argv);
  using namespace orvix;

  Session::Options options;
  options.decodePictures = false;  // the probe counts records; it shows no picture
  HeadlessClient client(args, options);
  client.printStatus = true;
  Session& session = client.session();
  StreamState& state = session.state();
  DecodeThread& decode = session.decoder();

  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  // A default time point means no record has come yet; the loop below tests against it instead of
  // keeping a separate flag.
  Clock::time_point firstRecord{};
  DecodeThread::Counts atFirst{};
  bool failed = false;
  // Starts at 1, so leaving the event loop any way other than the poll's own ending reports
  // failure.
  int exitCode = 1;

  Clock::time_point lastRecord{};
  uint64_t lastRecords = 0;
  QTimer poll;
  poll.setInterval(20);
  // Runs every 20 ms: gathers outcomes, samples the decoder's totals and decides whether the probe
  // is finished.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const auto now = Clock::now();
    // Once set, failed stays set; every tick scans all outcomes again.
    for (const ControlOutcome& o : client.outcomes()) failed = failed || IsFailure(o);
    const auto totals = decode.Totals();
    if (firstRecord == Clock::time_point{} && totals.records > 0) {
      firstRecord = now;
      // The totals at the first record are the baseline, so the rates printed later leave out what
      // came before live video began.
      atFirst = totals;
      std::printf("first record after %.0f ms\n", std::chrono::duration<double, std::milli>(now - started).count());
    }
    // Stall detection times from the last tick on which the record count moved.
    if (totals.records != lastRecords) lastRecords = totals.records, lastRecord = now;
    const bool live = firstRecord != Clock::time_point{};
    const bool timedOut = !live && now - started > kFirstRecordLimit;
    const bool stalled = live && now - lastRecord > kStallLimit;
    // With the default of 5 s: done 5 s after the first record; timed out when 15 s pass with no
    // record at all; stalled when, once live, no new record comes for more than 3 s.
    const bool done = live && now - firstRecord >= std::chrono::duration<double>(seconds);
    if (!(failed || timedOut || stalled || done)) return;
    // Stopped first so the lambda cannot run again while the client disconnects.
    poll.stop();

    // After a failed login nothing was learnt about the recorder: no lines of empty values.
    const bool loggedIn = !failed && state.channelCount.load() != 0;
    std::optional<RecordRange> range;
    if (loggedIn) {
      const RecorderClock::Rules rules = session.clock().Snapshot();
      std::printf("recorder clock: zone offset %d min, daylight saving %s (start %u/%u/%u/%u %02u:00, end %u/%u/%u/%u %02u:00, shift %d min)\n",
                  rules.zoneOffset, rules.dstEnabled ? "on" : "off", rules.dstStartMonth, rules.dstStartWeek,
                  rules.dstStartWeekday, rules.dstStartDay, rules.dstStartHour, rules.dstEndMonth, rules.dstEndWeek,
                  rules.dstEndWeekday, rules.dstEndDay, rules.dstEndHour, rules.dstShift);
      std::printf("device: %u channels, %s\n", static_cast<unsigned>(state.channelCount.load()),
                  state.frameTicks.load() == kFrameTicksPal ? "PAL" : "NTSC");
      for (const ControlOutcome& o : client.outcomes()) {
        // When several record ranges arrived, the last one wins.
        if (const auto* r = std::get_if<outcome::RecordRangeKnown>(&o)) range = r->range;
      }
      if (range) {
        std::printf("recording: %s to %s\n", RecordedTime(session.clock(), range->firstDate, range->firstTime).c_str(),
                    RecordedTime(session.clock(), range->lastDate, range->lastTime).c_str());
      }
    }
    const auto end = decode.Totals();
    // Only meaningful once live; otherwise firstRecord is the zero time point, and the print below
    // is guarded by live.
    const double span = std::chrono::duration<double>(now - firstRecord).count();
    if (live && span > 0) {
      // Records and bytes count from the first record, but key frames are the whole total; e.g.
      // 150 records over 5.0 s print 30.0 records/s.
      std::printf("live: %.1f records/s, %llu key frames, %.0f kB/s over %.1f s\n",
                  (end.records - atFirst.records) / span, static_cast<unsigned long long>(end.keyFrames),
                  (end.bytes - atFirst.bytes) / span / 1000.0, span);
    }
    // Pictures are the non-audio records received since the first record.
    const uint64_t pictures = (end.records - end.audioRecords) - (atFirst.records - atFirst.audioRecords);
    // Only a finished watch can succeed; a timeout leaves ok false.
    bool ok = done && !failed && !stalled;
    // After a failed login no reason is printed here.
    if (!failed) {
      if (timedOut) {
        std::fprintf(stderr, "orvix-probe: no live video within %lld s\n",
                     static_cast<long long>(kFirstRecordLimit.count()));
      } else if (stalled) {
        std::fprintf(stderr, "orvix-probe: the live video stopped after %llu records (nothing for %lld s)\n",
                     static_cast<unsigned long long>(end.records), static_cast<long long>(kStallLimit.count()));
      } else if (pictures == 0 || end.keyFrames == 0) {
        std::fprintf(stderr, "orvix-probe: no picture in the live video (%llu pictures, %llu key frames)\n",
                     static_cast<unsigned long long>(pictures), static_cast<unsigned long long>(end.keyFrames));
        ok = false;
      }
    }
    // Set before quitting, because main returns this value once app.exec() returns.
    exitCode = ok ? 0 : 1;
    client.DisconnectAndQuit();
  });

  // The poll starts only after the connect has been asked for; both run inside the event loop that
  // app.exec() drives.
  client.Connect();
  poll.start();
  app.exec();
  return exitCode;
}
