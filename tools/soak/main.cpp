// orvix-soak: the real viewer form (offscreen) against an in-process recorder simulator, for
// as long as an operator leaves it running. It repeats connect / live (every camera group) /
// search / play / disconnect cycles, then, with reconnect on, drops the link at random moments of live video
// and playback (the simulator stopped and started again on its port) and waits for each
// reconnect, then watches a long live stream, and prints the process's resident memory, open
// file descriptors and threads as it goes, so growth shows at a glance.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "cli/command_line.h"
#include "tools/headless/event_pump.h"
#include "tools/recorder/in_process_recorder.h"
#include "ui/form_controls.h"
#include "ui/main_frame.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace orvix;

struct ProcessFigures {
  long rssKiB = 0;
  long threads = 0;
  long fds = 0;
};

ProcessFigures ReadFigures() {
  ProcessFigures f;
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") status >> f.rssKiB;
    else if (key == "Threads:") status >> f.threads;
  }
  f.fds = static_cast<long>(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
  return f;
}

class Soak {
 public:
  Soak(OrvixView& view, uint16_t port) : view_(view) {
    Edit(control::kAddressEdit)->setText("127.0.0.1");
    Edit(control::kPortEdit)->setText(QString::number(port));
    Edit(control::kIdEdit)->setText("admin");
    Edit(control::kPasswordEdit)->setText("1234");
  }

  // One connect / live / search / play / disconnect cycle; the step that failed, or "".
  std::string Cycle() {
    view_.OnCommand(control::kConnect);
    if (!PumpUntil([&] { return Status() == "CONNECTION SUCCESS"; }, std::chrono::seconds(10))) return "connect";
    if (!Pictures(3)) return "live pictures";
    // Every camera group once and back to the first (channels 5, 9, 13, then 1).
    for (const int channel : {5, 9, 13, 1}) {
      view_.OnCommand(control::kFirstChannel + channel - 1);
      if (!Pictures(3)) return "group of channel " + std::to_string(channel);
    }
    view_.OnCommand(control::kSearch);
    view_.OnCommand(control::kSearchTime);
    if (!PumpUntil([&] { return Status() == "SUCCESS" && view_.Control(control::kPlay)->isEnabled(); },
                   std::chrono::seconds(10))) {
      return "search";
    }
    view_.OnCommand(control::kPlay);
    if (!Pictures(3)) return "playback pictures";
    view_.OnCommand(control::kDisconnect);
    if (view_.control().HasWorkers()) return "disconnect";
    return "";
  }

  // Plays back or watches live (chosen at random), drops the link after a random while and
  // waits until the reconnect has given the form back; the step that failed, or "".
  std::string Drop(std::mt19937& random, const std::function<void()>& dropLink) {
    const bool playback = random() % 2 == 0;
    const bool searchMode = view_.Control(control::kLive)->isEnabled();
    if (playback) {
      if (!searchMode) view_.OnCommand(control::kSearch);
      if (!view_.Control(control::kPlay)->isEnabled()) {
        view_.OnCommand(control::kSearchTime);
        if (!PumpUntil([&] { return view_.Control(control::kPlay)->isEnabled(); }, std::chrono::seconds(10))) {
          return "search";
        }
      }
      view_.OnCommand(control::kPlay);  // from the moment the last reconnect gave back, if any
    } else if (searchMode) {
      view_.OnCommand(control::kLive);
    }
    if (!Pictures(3)) return playback ? "playback pictures" : "live pictures";
    PumpFor(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 1500)(random)));
    dropLink();
    const Reconnector& reconnector = view_.control().reconnector();
    if (!PumpUntil([&] { return reconnector.IsRetrying(); }, std::chrono::seconds(5))) return "noticing the drop";
    if (!PumpUntil([&] { return !reconnector.IsRetrying(); }, std::chrono::seconds(20))) return "reconnect";
    if (playback) {
      // Search mode at the moment last shown, found and ready to play on.
      if (!PumpUntil([&] { return Status() == "SUCCESS" && view_.Control(control::kPlay)->isEnabled(); },
                     std::chrono::seconds(10))) {
        return "search mode given back";
      }
      return "";
    }
    return Pictures(3) ? "" : "live given back";
  }

  bool StartLive() {
    view_.OnCommand(control::kConnect);
    return PumpUntil([&] { return Status() == "CONNECTION SUCCESS"; }, std::chrono::seconds(10)) && Pictures(3);
  }
  uint64_t PicturesShown() const { return view_.session().decoder().Totals().pictures; }
  QString Status() const { return static_cast<QLabel*>(view_.Control(control::kStatusText))->text(); }

 private:
  QLineEdit* Edit(int id) { return static_cast<QLineEdit*>(view_.Control(id)); }
  bool Pictures(int n) {
    const uint64_t from = PicturesShown();
    return PumpUntil([&] { return PicturesShown() >= from + static_cast<uint64_t>(n); }, std::chrono::seconds(10));
  }
  OrvixView& view_;
};

void PrintRow(const char* phase, long step, double seconds, const ProcessFigures& f) {
  std::printf("%-6s %8ld %9.1f %10ld %6ld %8ld\n", phase, step, seconds, f.rssKiB, f.fds, f.threads);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  cli::ProgramInfo program;
  program.name = "orvix-soak";
  program.usage = "[options]";
  program.about =
      "Runs N connect/live/search/play/disconnect cycles of the real form against an in-process\n"
      "recorder simulator, then D link drops at random moments of live video and playback with\n"
      "reconnect on, each waited for until the form is given back, then M minutes of live\n"
      "video, printing resident memory, open descriptors and threads every K cycles or drops\n"
      "and every 30 s of live video. With the defaults it runs for under a minute.";
  program.options = {
      {"--cycles", "N", "connect/live (every group)/search/play/disconnect cycles (default 50)"},
      {"--drops", "D", "link drops with reconnect on, after the cycles (default 0)"},
      {"--live-minutes", "M", "minutes of live video after the cycles (default 0.5; fractions allowed)"},
      {"--every", "K", "print a row every K cycles (default 10)"},
  };
  program.notes =
      "Exit status: 0 when every cycle, drop and the live run succeeded, 1 when one failed or\n"
      "the drops left more threads or descriptors than their first K left, 2 on a usage error.";
  cli::CommandLine line(program);
  long cycles = 50;
  double liveMinutes = 0.5;
  long every = 10;
  long drops = 0;
  if (line.Parse(argc, argv) != cli::CommandLine::Outcome::kRun || !line.Read("--cycles", 0, 100000000, cycles) ||
      !line.Read("--drops", 0, 100000000, drops) ||
      !line.ReadNumber("--live-minutes", 0.0, 525600.0, liveMinutes) || !line.Read("--every", 1, 100000000, every)) {
    return line.Finish();
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  recorder::RecorderOptions options;
  options.port = 0;
  options.bindAddress = "127.0.0.1";
  options.quiet = true;
  options.gopFrames = 10;
  // A fixed clock: the simulator started again holds the same recording, so the moment a
  // reconnect searches for is still there.
  options.clockStart = 1760000000;
  auto recorder = std::make_unique<recorder::InProcessRecorder>(options);
  if (!recorder->listening()) {
    std::fprintf(stderr, "orvix-soak: the simulator could not listen\n");
    return 1;
  }
  options.port = recorder->port();

  QTemporaryDir settings;
  OrvixView::Options viewOptions;
  viewOptions.settingsFile = settings.filePath("info.ini");
  viewOptions.pauses = {std::chrono::milliseconds(0), std::chrono::milliseconds(0), std::chrono::milliseconds(50),
                        std::chrono::milliseconds(300)};
  viewOptions.reconnect = drops > 0;
  MainFrame frame(viewOptions);
  if (!frame.view().InitialUpdate()) return 1;
  frame.show();
  Soak soak(frame.view(), recorder->port());

  const auto started = Clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - started).count(); };
  std::printf("phase     step   seconds    rss KiB    fds  threads\n");
  const ProcessFigures atStart = ReadFigures();
  PrintRow("start", 0, 0.0, atStart);
  ProcessFigures warm = atStart;
  for (long c = 1; c <= cycles; ++c) {
    const std::string failed = soak.Cycle();
    if (!failed.empty()) {
      std::printf("cycle %ld failed at: %s (status \"%s\")\n", c, failed.c_str(), soak.Status().toStdString().c_str());
      return 1;
    }
    if (c == std::min(cycles, 10L)) warm = ReadFigures();
    if (c % every == 0 || c == cycles) PrintRow("cycle", c, elapsed(), ReadFigures());
  }
  const ProcessFigures afterCycles = ReadFigures();

  ProcessFigures dropsWarm{}, afterDrops{};
  if (drops > 0) {
    std::mt19937 random(20261213);
    if (!soak.StartLive()) {
      std::printf("live video did not start (status \"%s\")\n", soak.Status().toStdString().c_str());
      return 1;
    }
    auto dropLink = [&] {
      recorder.reset();
      recorder = std::make_unique<recorder::InProcessRecorder>(options);
    };
    for (long d = 1; d <= drops; ++d) {
      const std::string failed = soak.Drop(random, dropLink);
      if (!failed.empty()) {
        std::printf("drop %ld failed at: %s (status \"%s\")\n", d, failed.c_str(), soak.Status().toStdString().c_str());
        return 1;
      }
      if (d == std::min(drops, every)) dropsWarm = ReadFigures();
      if (d % every == 0 || d == drops) PrintRow("drop", d, elapsed(), ReadFigures());
    }
    afterDrops = ReadFigures();  // connected, as at the warm mark
    frame.view().OnCommand(control::kDisconnect);
  }

  ProcessFigures liveStart{}, liveEnd{};
  if (liveMinutes > 0) {
    if (!soak.StartLive()) {
      std::printf("live video did not start (status \"%s\")\n", soak.Status().toStdString().c_str());
      return 1;
    }
    const auto liveStarted = Clock::now();
    const auto liveFor = std::chrono::duration<double, std::ratio<60>>(liveMinutes);
    long mark = 0;
    liveStart = ReadFigures();
    while (Clock::now() - liveStarted < liveFor) {
      PumpFor(std::chrono::milliseconds(1000));
      const long secondsIn = static_cast<long>(std::chrono::duration<double>(Clock::now() - liveStarted).count());
      if (secondsIn / 30 > mark) {
        mark = secondsIn / 30;
        // The first half minute settles the allocator and the name lookup's worker threads;
        // growth is counted from there.
        if (mark == 1) liveStart = ReadFigures();
        PrintRow("live", secondsIn, elapsed(), ReadFigures());
        std::printf("       status \"%s\", pictures %llu\n", soak.Status().toStdString().c_str(),
                    static_cast<unsigned long long>(soak.PicturesShown()));
      }
    }
    liveEnd = ReadFigures();
    PrintRow("live", static_cast<long>(liveMinutes * 60), elapsed(), liveEnd);
    std::printf("pictures shown in the live run: %llu\n", static_cast<unsigned long long>(soak.PicturesShown()));
    frame.view().OnCommand(control::kDisconnect);
  }

  if (cycles > 0) std::printf("cycles: rss %+ld KiB from cycle %ld to %ld, fds %+ld, threads %+ld\n", afterCycles.rssKiB - warm.rssKiB,
              std::min(cycles, 10L), cycles, afterCycles.fds - warm.fds, afterCycles.threads - warm.threads);
  if (drops > 0) {
    std::printf("drops: rss %+ld KiB from drop %ld to %ld, fds %+ld, threads %+ld\n", afterDrops.rssKiB - dropsWarm.rssKiB,
                std::min(drops, every), drops, afterDrops.fds - dropsWarm.fds, afterDrops.threads - dropsWarm.threads);
  }
  if (liveMinutes > 0) {
    std::printf("live: rss %+ld KiB from 0.5 to %.1f min, fds %+ld, threads %+ld\n", liveEnd.rssKiB - liveStart.rssKiB,
                liveMinutes, liveEnd.fds - liveStart.fds, liveEnd.threads - liveStart.threads);
  }
  frame.close();
  // Every drop recovered; once warm, none may leave a thread or a descriptor behind (both
  // counts taken while connected).
  if (drops > 0 && (afterDrops.threads > dropsWarm.threads || afterDrops.fds > dropsWarm.fds)) {
    std::printf("drops left threads or descriptors behind\n");
    return 1;
  }
  return 0;
}
