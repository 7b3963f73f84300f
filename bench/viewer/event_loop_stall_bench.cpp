// How long the window thread is ever kept from running its event loop, in the real viewer
// window (frame and form on the offscreen platform, skin library and img/ beside this program,
// settings in a temporary folder) with the program's own pauses: the reset's 200 ms after the
// decode thread stops and 800 ms before the display is reset, 800 ms on entering search and
// 300 ms before the window closes on Exit. Those pauses are timed steps the event loop runs
// through; this program shows that nothing else holds the loop either.
//
// A probe timer on the window thread ticks every few milliseconds and notes how late each tick
// is (window_thread_probe.h). Each step below runs as the operator would start it (a command
// queued to the window thread, as a click arrives) and is measured until its outcome is on the
// form:
//   - Connect to the first picture, and live video for a moment;
//   - Disconnect, until the reset has finished;
//   - entering search (the Search button, through its pause) and Search Time, until answered;
//   - Exit, until the window has closed (a new window is built, unmeasured, for the next round);
//   - a link drop: the recorder closes the connection mid-stream, until the reset has finished;
//   - a recorder that stops sending, then Disconnect;
//   - a recorder that stops reading while the viewer keeps sending: a peer in this program
//     answers the login and never reads again. A helper thread sends keep-alive requests
//     through the session, as many as the system takes unread (measured first on a loopback
//     pair of this program's own) and 256 kB more, which wait in the outgoing queue; the window
//     thread sends one every 10 ms; until a send finds the recorder has taken nothing for the
//     send stall limit and the connection is reset. The limit is shortened for this
//     (--send-stall-ms, said in the output), so the step takes seconds, not ten.
// The recorders are the simulator in this process, one with each fault.
//
//   orvix_event_loop_bench [--repeats N] [--probe-ms 2] [--send-stall-ms 2000]
//
// One line per step: runs, ticks, p99 and the longest lateness, the longest of the gaps in which
// the rest of the process ran (a machine that held every thread is not the window thread's
// doing), and for that gap where the window thread's time went; then a sampled call stack for
// every such gap over 10 ms. The last line, "event loop longest stall, ms V" (every gap), is
// what scripts/bench.sh reads. The goal is under 50 ms everywhere.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

extern "C" {
#include <libavutil/log.h>
}

#include "bench/support/loopback_peer.h"
#include "bench/viewer/window_thread_probe.h"
#include "ui/status_texts.h"
#include "tools/recorder/in_process_recorder.h"
#include "ui/form_controls.h"
#include "ui/main_frame.h"
#include "wire/requests.h"

namespace {

using namespace orvix;
using bench::WindowThreadProbe;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The simulator's faults come this many media records (about 1.5 s of video) into the stream.
constexpr uint64_t kRecordsBeforeFault = 45;
// How long a step may take before it is given up (and said so).
constexpr milliseconds kGiveUp{10000};

std::string LoadAverage() {
  std::ifstream f("/proc/loadavg");
  std::string a, b, c;
  f >> a >> b >> c;
  return a + " " + b + " " + c;
}

// Runs the window thread's own event loop until `done` holds or `timeout` passes. A real
// loop, not a poll with sleeps: the probe must see the loop as the program runs it.
template <typename Done>
bool RunUntil(Done done, milliseconds timeout = kGiveUp) {
  if (done()) return true;
  QEventLoop loop;
  QTimer look;
  look.setTimerType(Qt::PreciseTimer);
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  look.start(1);
  QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
  loop.exec();
  return done();
}

void RunFor(milliseconds duration) {
  const auto until = Clock::now() + duration;
  RunUntil([&] { return Clock::now() >= until; }, duration + milliseconds(100));
}

class Viewer {
 public:
  Viewer(const OrvixView::Options& options, const recorder::RecorderOptions& login) {
    frame_ = std::make_unique<MainFrame>(options);
    if (!view().InitialUpdate()) return;
    frame_->show();
    SetEdit(control::kAddressEdit, "127.0.0.1");
    SetEdit(control::kIdEdit, QString::fromStdString(login.user));
    SetEdit(control::kPasswordEdit, QString::fromStdString(login.password));
    ready_ = true;
  }

  bool ready() const { return ready_; }
  OrvixView& view() { return frame_->view(); }
  bool visible() const { return frame_->isVisible(); }
  void SetPort(uint16_t port) { SetEdit(control::kPortEdit, QString::number(port)); }

  // The command as a click gives it: queued to the window thread. `ran` is set once it has run.
  void Click(int id, std::atomic<bool>* ran = nullptr) {
    if (ran) *ran = false;
    QMetaObject::invokeMethod(
        &view(),
        [this, id, ran] {
          view().OnCommand(id);
          if (ran) *ran = true;
        },
        Qt::QueuedConnection);
  }

  QString Status() { return qobject_cast<QLabel*>(view().Control(control::kStatusText))->text(); }
  uint64_t Pictures() { return view().session().decoder().Totals().pictures; }
  bool Enabled(int id) { return view().Control(id)->isEnabled(); }
  // No timed step under way, no worker running: a reset has finished.
  bool Idle() {
    return !view().IsBusy() && !view().control().IsResetting() && !view().control().HasWorkers();
  }

 private:
  void SetEdit(int id, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(view().Control(id))) edit->setText(text);
  }

  std::unique_ptr<MainFrame> frame_;
  bool ready_ = false;
};

class Bench {
 public:
  Bench(WindowThreadProbe& probe, const OrvixView::Options& options, const recorder::RecorderOptions& login)
      : probe_(probe), options_(options), login_(login) {}

  bool OpenWindow() {
    probe_.Pause();
    viewer_.reset();
    viewer_ = std::make_unique<Viewer>(options_, login_);
    // The new window's first expose and paint belong to building it, not to the next step.
    RunFor(milliseconds(200));
    return viewer_->ready();
  }
  Viewer& viewer() { return *viewer_; }
  int failures() const { return failures_; }

  // One measured step: `start` begins it, `done` says its outcome is on the form.
  template <typename Done>
  bool Step(const char* name, const std::function<void()>& start, Done done, milliseconds timeout = kGiveUp) {
    probe_.Begin(name);
    if (start) start();
    if (RunUntil(done, timeout)) return true;
    ++failures_;
    std::fprintf(stderr, "%s: gave up after %lld ms (status \"%s\")\n", name, static_cast<long long>(timeout.count()),
                 qPrintable(viewer_->Status()));
    return false;
  }

  bool ConnectToFirstPicture(uint16_t port) {
    Viewer& v = *viewer_;
    v.SetPort(port);
    const uint64_t before = v.Pictures();
    return Step("Connect to first picture", [&] { v.Click(control::kConnect); },
                [&] { return v.Pictures() > before; });
  }

  void LiveVideo(milliseconds duration) {
    probe_.Begin("live video");
    RunFor(duration);
  }

  bool Disconnect(const char* name) {
    Viewer& v = *viewer_;
    std::atomic<bool> ran{false};
    return Step(name, [&] { v.Click(control::kDisconnect, &ran); }, [&] { return ran && v.Idle(); });
  }

  // Connect, live video, Search, Search Time, Disconnect.
  void SearchRound(uint16_t port) {
    Viewer& v = *viewer_;
    if (!ConnectToFirstPicture(port)) return (void)Disconnect("Disconnect");
    LiveVideo(milliseconds(500));
    std::atomic<bool> ran{false};
    Step("entering search (Search)", [&] { v.Click(control::kSearch, &ran); },
         [&] { return ran && !v.view().IsBusy(); });
    Step("Search Time, until answered", [&] { v.Click(control::kSearchTime, &ran); },
         [&] { return ran && v.Enabled(control::kSearchTime) && v.Status() == status::kSuccess; });
    Disconnect("Disconnect");
  }

  // Connect, live video, Exit until the window has closed; then a new window.
  bool ExitRound(uint16_t port) {
    Viewer& v = *viewer_;
    if (ConnectToFirstPicture(port)) LiveVideo(milliseconds(300));
    Step("Exit, until the window closes", [&] { v.Click(control::kExit); }, [&] { return !v.visible(); });
    return OpenWindow();
  }

  // The recorder closes the connection mid-stream: until the reset has finished.
  void LinkDropRound(uint16_t port) {
    Viewer& v = *viewer_;
    if (!ConnectToFirstPicture(port)) return (void)Disconnect("Disconnect");
    Step("link drop, until the reset has finished", nullptr,
         [&] { return v.Status() == status::kConnectionFailure && v.Idle(); });
  }

  // The recorder stops sending: until no picture has come for half a second; then Disconnect.
  void StallRound(uint16_t port) {
    Viewer& v = *viewer_;
    if (!ConnectToFirstPicture(port)) return (void)Disconnect("Disconnect");
    uint64_t seen = v.Pictures();
    auto changed = Clock::now();
    Step("recorder stops sending (until 0.5 s without a picture)", nullptr, [&] {
      if (v.Pictures() != seen) seen = v.Pictures(), changed = Clock::now();
      return Clock::now() - changed >= milliseconds(500);
    });
    Disconnect("Disconnect from the recorder that stopped sending");
  }

  struct DeafFigures {
    uint64_t helperSends = 0;
    uint64_t windowSends = 0;
    double longestWindowSendMs = 0;
    int resets = 0;
    double resetBeganMinMs = 1e9, resetBeganMaxMs = 0;  // after the helper's last request
  };

  // The recorder answers the login and stops reading. A helper thread sends `fill` requests,
  // enough to fill the socket's buffers and leave some waiting in the outgoing queue, and the
  // window thread goes on sending one every 10 ms, until a send fails and the link is reset.
  void DeafRound(uint16_t port, milliseconds stallLimit, size_t fill, DeafFigures& figures) {
    Viewer& v = *viewer_;
    Session& session = v.view().session();
    session.socket().SetSendStallLimit(stallLimit);
    v.SetPort(port);
    if (Step("login to the recorder that will stop reading", [&] { v.Click(control::kConnect); },
             [&] { return v.Status() == status::kConnectionSuccess; })) {
      const Request keepAlive = BuildEmptyRequest(REQ_KEEP_ALIVE);
      std::atomic<bool> stop{false};
      std::atomic<uint64_t> helperSends{0};
      std::atomic<int64_t> helperDone{0};  // steady clock ticks of its last request
      std::thread helper;
      QTimer windowSends;
      std::optional<Clock::time_point> resetSeen;
      Step(
          "recorder stops reading, until a send fails and the reset has finished",
          [&] {
            helper = std::thread([&] {
              for (size_t i = 0; i < fill && !stop.load(); ++i) {
                if (!session.Send(keepAlive)) break;
                helperSends.fetch_add(1, std::memory_order_relaxed);
                if (i % 256 == 255) std::this_thread::sleep_for(milliseconds(1));
              }
              helperDone = Clock::now().time_since_epoch().count();
            });
            QObject::connect(&windowSends, &QTimer::timeout, [&] {
              const auto before = Clock::now();
              session.Send(keepAlive);
              const double ms = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
              figures.longestWindowSendMs = std::max(figures.longestWindowSendMs, ms);
              ++figures.windowSends;
            });
            windowSends.start(10);
          },
          [&] {
            if (!resetSeen && session.control().IsResetting()) resetSeen = Clock::now();
            return v.Status() == status::kConnectionFailure && v.Idle();
          },
          stallLimit + kGiveUp);
      // The benchmark's own clean-up, not the viewer's: not measured.
      probe_.Pause();
      windowSends.stop();
      stop = true;
      helper.join();
      figures.helperSends += helperSends.load();
      if (resetSeen) {
        const Clock::time_point done{Clock::duration(helperDone.load())};
        const double ms = std::chrono::duration<double, std::milli>(*resetSeen - done).count();
        ++figures.resets;
        figures.resetBeganMinMs = std::min(figures.resetBeganMinMs, ms);
        figures.resetBeganMaxMs = std::max(figures.resetBeganMaxMs, ms);
      }
    }
    if (!v.Idle()) Disconnect("Disconnect");
    session.socket().SetSendStallLimit(RecorderSocket::kSendStallLimit);
  }

 private:
  WindowThreadProbe& probe_;
  OrvixView::Options options_;
  recorder::RecorderOptions login_;
  std::unique_ptr<Viewer> viewer_;
  int failures_ = 0;
};

recorder::RecorderOptions SimulatorOptions() {
  recorder::RecorderOptions o;
  o.port = 0;
  o.bindAddress = "127.0.0.1";
  o.quiet = true;
  o.recordingDays = 1;
  return o;
}

// How many bytes, sent as keep-alive requests one at a time, the system takes on a loopback
// connection whose peer never reads (the sender's buffer grows on its own to megabytes): the
// requests the viewer sends beyond this wait in its outgoing queue.
size_t UnreadCapacity(int receiveBuffer) {
  bench::LoopbackPeer silent([](int fd, const std::atomic<bool>& stop) { bench::WaitForClose(fd, stop, false); },
                             receiveBuffer);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(silent.port());
  size_t taken = 0;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    const Request keepAlive = BuildEmptyRequest(REQ_KEEP_ALIVE);
    auto last = Clock::now();
    while (Clock::now() - last < milliseconds(100)) {
      const ssize_t n = ::send(fd, keepAlive.data(), keepAlive.size, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        taken += static_cast<size_t>(n);
        last = Clock::now();
      } else {
        std::this_thread::sleep_for(milliseconds(1));
      }
    }
  }
  ::close(fd);
  return taken;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int repeats = 5;
  int probeMs = 2;
  int sendStallMs = 2000;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--repeats" && i + 1 < argc) repeats = std::max(1, std::atoi(argv[++i]));
    else if (a == "--probe-ms" && i + 1 < argc) probeMs = std::clamp(std::atoi(argv[++i]), 1, 20);
    else if (a == "--send-stall-ms" && i + 1 < argc) sendStallMs = std::max(100, std::atoi(argv[++i]));
    else {
      std::printf("usage: orvix_event_loop_bench [--repeats N] [--probe-ms 2] [--send-stall-ms 2000]\n");
      return a == "--help" ? 0 : 2;
    }
  }
  bench::TimedApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);  // Exit closes the window; the rounds go on
  av_log_set_level(AV_LOG_ERROR);        // the simulator's encoder statistics at each disconnect

  // The recorder that stops reading keeps a small receive buffer, so it is full at once.
  constexpr int kDeafReceiveBuffer = 4096;
  recorder::RecorderOptions live = SimulatorOptions();
  recorder::RecorderOptions dropping = live, stalling = live;
  dropping.faults.closeAfterRecords = kRecordsBeforeFault;
  stalling.faults.stallAfterRecords = kRecordsBeforeFault;
  recorder::InProcessRecorder liveRecorder(live), droppingRecorder(dropping), stallingRecorder(stalling);
  // Answers the login, then never reads again. The viewer's close cannot reach it behind the
  // unread requests, so the benchmark releases it once the viewer has reset the link.
  std::atomic<bool> releaseDeaf{false};
  bench::LoopbackPeer deaf(
      [&releaseDeaf](int fd, const std::atomic<bool>& stop) {
        releaseDeaf = false;
        uint16_t id = 0;
        if (!bench::ReadRequest(fd, stop, id) || id != REQ_LOGIN) return;
        const std::vector<uint8_t> answers = bench::LoginAnswers(false);
        if (!bench::WriteAll(fd, answers.data(), answers.size(), stop)) return;
        bench::WaitForClose(fd, stop, false, &releaseDeaf);
      },
      kDeafReceiveBuffer);
  if (!liveRecorder.listening() || !droppingRecorder.listening() || !stallingRecorder.listening() ||
      !deaf.listening()) {
    std::fprintf(stderr, "the recorders could not listen on loopback ports\n");
    return 1;
  }
  // The recorder that stops reading gets the requests the system takes plus this many bytes,
  // which then wait in the viewer's outgoing queue (it holds up to a megabyte) until the stall
  // limit has passed.
  constexpr size_t kLeftWaiting = 256 * 1024;
  const size_t capacity = UnreadCapacity(kDeafReceiveBuffer);
  const size_t fill = (capacity + kLeftWaiting) / BuildEmptyRequest(REQ_KEEP_ALIVE).size;

  QTemporaryDir settingsDir;
  OrvixView::Options options;  // the program's own pauses
  options.settingsFile = settingsDir.filePath("info.ini");
  options.openAudio = false;

  WindowThreadProbe probe{milliseconds(probeMs)};
  app.SetProbe(&probe);
  Bench bench(probe, options, live);
  if (!bench.OpenWindow()) {
    std::fprintf(stderr, "the viewer could not load its skin\n");
    return 1;
  }

  const std::string loadBefore = LoadAverage();
  const auto started = Clock::now();
  Bench::DeafFigures deafFigures;
  for (int r = 0; r < repeats; ++r) {
    bench.SearchRound(liveRecorder.port());
    if (!bench.ExitRound(liveRecorder.port())) {
      std::fprintf(stderr, "the viewer could not load its skin again\n");
      return 1;
    }
    bench.LinkDropRound(droppingRecorder.port());
    bench.StallRound(stallingRecorder.port());
    bench.DeafRound(deaf.port(), milliseconds(sendStallMs), fill, deafFigures);
    releaseDeaf = true;
  }
  probe.Pause();
  bench.viewer().view().Shutdown();
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

  const RecorderControl::Pauses pauses = options.pauses;
  std::printf("Window thread stalls: the real viewer window (offscreen) against the simulator in this process,\n"
              "%d rounds in %.0f s; a probe timer ticks every %d ms on the window thread and each tick's lateness\n"
              "(gap - interval) is noted. Pauses as the program has them: reset %lld + %lld ms, entering search\n"
              "%lld ms, Exit %lld ms. Send stall limit shortened from %lld to %d ms for the recorder that stops\n"
              "reading. Load average %s at the start, %s at the end (2 cores shared with other work: the\n"
              "figures include time the window thread waited for a core).\n",
              repeats, seconds, probeMs, static_cast<long long>(pauses.afterDecodeStop.count()),
              static_cast<long long>(pauses.beforeDisplayReset.count()),
              static_cast<long long>(pauses.searchEntry.count()), static_cast<long long>(pauses.exit.count()),
              static_cast<long long>(RecorderSocket::kSendStallLimit.count()), sendStallMs, loadBefore.c_str(),
              LoadAverage().c_str());
  if (!probe.SchedulerAccountingRead()) {
    std::printf("(the scheduler's accounting of the window thread could not be read: no split of the gaps)\n");
  }
  std::printf("\n  Per step: how late the probe's ticks came, ms: p99, the longest, and the longest of the gaps in which\n"
              "  the rest of the process ran (a watcher thread woke as usual; where it was held as long, the machine\n"
              "  held the whole process). For that last gap: time on a core / waiting for a core / asleep, ms, and\n"
              "  the longest single event the window thread handled in it.\n");
  std::printf("\n  %-72s %5s %7s %7s %8s %8s   %s\n", "step", "runs", "ticks", "p99", "longest", "running",
              "that gap: run, ms into it; core / wait / asleep; where");
  double overall = 0, overallOwn = 0;
  for (const auto& s : probe.Steps()) {
    overall = std::max(overall, s.Longest());
    overallOwn = std::max(overallOwn, s.LongestOwn());
    const auto& w = s.worstOwn;
    std::printf("  %-72s %5d %7zu %7.1f %8.1f %8.1f   ", s.name.c_str(), s.runs, s.lateMs.size(), s.P99(),
                s.Longest(), s.LongestOwn());
    if (w.run == 0) std::printf("-\n");
    else if (w.onCoreMs < 0) std::printf("%d, %.0f; %s\n", w.run, w.intoRunMs, w.delivery.Text().c_str());
    else {
      std::printf("%d, %.0f; %.1f / %.1f / %.1f; %s\n", w.run, w.intoRunMs, w.onCoreMs, w.waitingMs, w.asleepMs,
                  w.delivery.Text().c_str());
    }
  }
  for (const auto& s : probe.Steps()) {
    if (s.worst.ProcessHeld() && s.Longest() > s.LongestOwn() && s.Longest() >= WindowThreadProbe::kSampleAfter.count()) {
      const auto& w = s.worst;
      std::printf("  %s: its longest gap (%.1f ms late, run %d, %.0f ms into it; %.1f / %.1f / %.1f) held the whole\n"
                  "    process: the watcher did not wake for %.1f ms\n",
                  s.name.c_str(), s.Longest(), w.run, w.intoRunMs, w.onCoreMs, w.waitingMs, w.asleepMs, w.watcherLateMs);
    }
  }
  bool anySample = false;
  for (const auto& s : probe.Steps()) {
    if (!s.worstOwn.sample.taken()) continue;
    if (!anySample) {
      std::printf("\n  Where the window thread was in each step's longest gap with the process running, sampled once\n"
                  "  a tick was %lld ms overdue:\n",
                  static_cast<long long>(WindowThreadProbe::kSampleAfter.count()));
      anySample = true;
    }
    std::printf("  %s (%.1f ms late): %s\n", s.name.c_str(), s.LongestOwn(), s.worstOwn.sample.Text().c_str());
  }
  std::printf("\n  recorder that stops reading: the system takes %.0f kB of requests it never reads; a helper thread\n"
              "  sent %.0f kB more than that per round (%llu requests in all) and the window thread one every 10 ms\n"
              "  (%llu in all), the longest of those Send calls on the window thread taking %.3f ms. The reset began\n"
              "  %.0f to %.0f ms after the helper's last request in %d of %d rounds (send stall limit %d ms).\n",
              capacity / 1024.0, kLeftWaiting / 1024.0, static_cast<unsigned long long>(deafFigures.helperSends),
              static_cast<unsigned long long>(deafFigures.windowSends), deafFigures.longestWindowSendMs,
              deafFigures.resets ? deafFigures.resetBeganMinMs : 0.0, deafFigures.resetBeganMaxMs, deafFigures.resets,
              repeats, sendStallMs);
  if (bench.failures()) std::printf("  %d steps gave up (see above)\n", bench.failures());
  std::printf("\n  goal: under 50 ms everywhere: %s; with the process running: %s (%.1f ms)\n",
              overall < 50 ? "met" : "NOT met", overallOwn < 50 ? "met" : "NOT met", overallOwn);
  std::printf("event loop longest stall, ms %.1f\n", overall);
  return bench.failures() ? 1 : 0;
}
