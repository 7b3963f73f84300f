// The live path as the viewer runs it, measured on the simulator's own stream:
//  (a) CPU per picture of the live path beside a bare libavcodec decode of the same H.264 units
//      in the same run. The path is the viewer's Session, built and wired as the viewer builds
//      it, logged in over a loopback TCP connection to a peer in this program that replays the
//      captured stream: the receive thread reads the socket, frames the messages and queues the
//      records; the decode thread decodes, converts, composes, decodes the audio and hands each
//      frame to the display (SubmitFrame + Draw) through the presenter. Counted: the CPU time
//      of the receive thread and of the decode thread (each thread's own clock), from the 61st
//      picture to the last: the receive thread from the stream-info record in front of the key
//      frame of picture 61 (it is read from there on), the decode thread from the moment
//      picture 60 has been presented. Not counted: the peer (it plays the recorder), the window
//      thread (its event loop only runs the session's timers and queued calls here) and the
//      bare decode's own thread. The figure read against the bare decode is the one with the
//      time stamps made flat, so the pacing never waits;
//  (b) pacing: each picture's interval against the stream's time stamps, for NTSC and PAL,
//      with the peer writing each frame at its time stamp and with records queued ahead;
//  (c) C++ heap allocations per picture in the steady state (a counting operator new, all
//      threads, from the 61st picture);
//  (d) resident memory during a long live run against the simulator program over loopback.
// (a) to (c) replay a stream captured in process from the simulator's stream producer, so the
// figures repeat from run to run; the capture is looped with its time stamps carried on. The
// simulator's scene and picture size are chosen on the command line (the still scene at
// 704x480 / 704x576 unless asked), for (d) as well, which also counts the pictures shown
// against the video records that came and the frames due at the frame rate.

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include "bench/support/captured_stream.h"
#include "bench/support/loopback_peer.h"
#include "bench/support/sample_stats.h"
#include "media/decode_thread.h"
#include "media/display_presenter.h"
#include "render/display_manager.h"
#include "tools/headless/event_pump.h"
#include "tools/headless/headless_client.h"
#include "tools/recorder/stream_producer.h"
#include "wire/byte_order.h"
#include "wire/media_record.h"
#include "wire/message_ids.h"
#include "wire/packet_header.h"
#include "wire/parameter_sets.h"
#include "wire/stream_info_record.h"

extern char** environ;

// ---- Heap allocations through operator new, counted only over the measured pictures.
namespace {
std::atomic<bool> gCounting{false};
std::atomic<uint64_t> gAllocations{0};
std::atomic<uint64_t> gAllocatedBytes{0};
}  // namespace

void* operator new(std::size_t n) {
  if (gCounting.load(std::memory_order_relaxed)) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    gAllocatedBytes.fetch_add(n, std::memory_order_relaxed);
  }
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace orvix;
using namespace orvix::bench;
using Clock = std::chrono::steady_clock;

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// What the simulator streams: its scene and picture size (height 0: the standard's own).
struct StreamChoice {
  recorder::Scene scene = recorder::Scene::kStill;
  int width = 704;
  int height = 0;
};

// Frame k of a run is captured frame k mod C, its time stamps carried on by whole loops of
// the capture (or all made equal: then the pacing never waits). Returns frame k's bytes.
std::pair<const uint8_t*, size_t> StampFrame(Capture& c, size_t k, bool flat) {
  const size_t f = k % c.frames();
  const uint32_t shift = static_cast<uint32_t>(k / c.frames() * c.frames()) * c.ticks;
  for (size_t s = c.frameStampBegin[f]; s < c.frameStampBegin[f + 1]; ++s) {
    WriteU32BE(c.bytes.data() + c.stampFields[s], flat ? 0u : c.stamps[s] + shift);
  }
  const size_t begin = f == 0 ? 0 : c.frameEnd[f - 1];
  return {c.bytes.data() + begin, c.frameEnd[f] - begin};
}

// ---- The live path as the viewer builds it: a Session (socket, receive thread, dispatcher, queues,
// decode thread, audio player) logged in to a peer in this program that replays the captured
// stream over a loopback connection; its pictures go to the display through the presenter below.

// Plays nothing: every buffer is done the moment it is written.
class SilentDevice : public AudioDevice {
 public:
  bool Open(AudioDeviceListener& l) override {
    listener_ = &l;
    return true;
  }
  bool Write(uint32_t index, const uint8_t*, uint32_t) override {
    listener_->BufferDone(index, true);
    return true;
  }
  void Reset() override {}
  void Close() override { listener_ = nullptr; }

 private:
  AudioDeviceListener* listener_ = nullptr;
};

// What the benchmark notes about each picture, on the decode thread: when it was shown, the
// decode thread's CPU time at the edges of the measured stretch (after the warm-up pictures to
// the last), the display's share, and when to start counting allocations. Apart from the
// presenter so the presenter itself is only the hand-over of a frame.
class PictureMeter {
 public:
  struct Mark {
    uint32_t index;
    double cpu;
  };

  PictureMeter(size_t frames, uint32_t warmUp) : times_(frames + 1), frames_(frames), warmUp_(warmUp) {}
  // Called on the decode thread at the warm-up picture; set before the run starts.
  std::function<void()> onWarm;

  Mark Before(const DateTimeRecord& shown) {
    const uint32_t n = count_.load(std::memory_order_relaxed);
    if (n < times_.size()) times_[n] = Clock::now();
    if (n == warmUp_) {
      gCounting = true;
      if (onWarm) onWarm();
    }
    // The stamp's picture is made again when its second changes: the count must see that.
    if (n > warmUp_ && shown.second != lastSecond_) ++secondChanges_;
    lastSecond_ = shown.second;
    return {n, CpuSeconds(CLOCK_THREAD_CPUTIME_ID)};
  }
  void After(const Mark& mark) {
    const double cpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    if (mark.index >= warmUp_) displaySeconds_ += cpu - mark.cpu;
    if (mark.index + 1 == warmUp_) decodeFrom_ = cpu;
    if (mark.index + 1 == frames_) decodeTo_ = cpu;
    {
      std::lock_guard guard(lock_);
      count_.store(mark.index + 1, std::memory_order_release);
    }
    shown_.notify_all();
  }

  // Waits until at least `n` pictures are shown, the peer is told to stop, or `timeout` passes.
  void WaitFor(uint32_t n, const std::atomic<bool>& stop, std::chrono::milliseconds timeout) {
    std::unique_lock guard(lock_);
    shown_.wait_for(guard, timeout, [&] { return count_.load(std::memory_order_relaxed) >= n || stop.load(); });
  }
  uint32_t Count() const { return count_.load(std::memory_order_acquire); }
  const std::vector<Clock::time_point>& Times() const { return times_; }
  // Read once the last picture has been shown.
  double DisplaySeconds() const { return displaySeconds_; }
  double DecodeSeconds() const { return decodeTo_ - decodeFrom_; }
  uint32_t SecondChanges() const { return secondChanges_; }

 private:
  std::vector<Clock::time_point> times_;
  size_t frames_;
  uint32_t warmUp_;
  std::atomic<uint32_t> count_{0};
  std::mutex lock_;
  std::condition_variable shown_;
  double displaySeconds_ = 0, decodeFrom_ = 0, decodeTo_ = 0;  // decode thread only
  uint16_t lastSecond_ = 0;                                     // decode thread only
  uint32_t secondChanges_ = 0;                                  // decode thread only
};

// Hands each picture to the display, with the meter's notes around it.
class StampingPresenter : public FramePresenter {
 public:
  StampingPresenter(DisplayManager& display, PictureMeter& meter) : display_(display), meter_(meter) {}
  void Present(const ComposedFrame& frame, const DateTimeRecord& shown) override {
    const PictureMeter::Mark mark = meter_.Before(shown);
    display_.Present(frame, shown);
    meter_.After(mark);
  }
  uint8_t* FrameBlock(size_t bytes) override { return display_.FrameBlock(bytes); }
  // On the receive thread, at each stream-info record that names its group's cameras.
  void SetTitles(const CameraTitles& titles) override {
    if (onTitles) onTitles();
    display_.SetTitles(titles);
  }
  std::function<void()> onTitles;

 private:
  DisplayPresenter display_;
  PictureMeter& meter_;
};

// The receive thread's CPU time over the measured stretch: the receive thread hands the camera
// titles to the presenter on its own thread once the stream starts, so the presenter's titles
// hook is where its clock is learnt; the stretch starts when the decode thread reaches the
// warm-up picture (the receive thread is a record or two ahead of it then, in live arrival).
class ReceiveMeter {
 public:
  // On the receive thread, when the titles come.
  void Learn() {
    if (known_.load()) return;
    clockid_t clock{};
    if (pthread_getcpuclockid(pthread_self(), &clock) != 0) return;
    clock_ = clock;
    known_.store(true);  // after clock_: the others read it only once this says it was taken
  }
  // On the decode thread, at the warm-up picture.
  void Start() {
    if (!known_.load()) return;
    from_ = CpuSeconds(clock_);
    started_.store(true);
  }
  // From another thread while the receive thread still runs, once every frame has been read.
  double Seconds() const { return started_.load() ? CpuSeconds(clock_) - from_ : -1; }

 private:
  std::atomic<bool> known_{false};
  std::atomic<bool> started_{false};
  clockid_t clock_{};
  double from_ = 0;
};

enum class Schedule {
  kFlat,     // time stamps all equal: no pacing wait, records kept a few frames ahead
  kArrival,  // each frame's bytes arrive at its time stamp, as from a live recorder
  kAhead,    // records queued up to two groups ahead: the pacing alone sets the pace
};

// The recorder's side of one run, on the peer's thread: answers the login, then writes the
// captured frames (time stamps carried on, or made flat) at full speed while the viewer is
// fewer than `ahead` pictures behind, or each at its time stamp; then waits for the close.
void ReplayStream(int fd, const std::atomic<bool>& stop, Capture& c, Schedule schedule, size_t frames,
                  PictureMeter& meter) {
  uint16_t id = 0;
  if (!bench::ReadRequest(fd, stop, id) || id != REQ_LOGIN) return;
  const std::vector<uint8_t> answers = bench::LoginAnswers(c.pal);
  if (!bench::WriteAll(fd, answers.data(), answers.size(), stop)) return;
  const size_t ahead = schedule == Schedule::kAhead ? 60 : 8;
  const auto start = Clock::now();
  for (size_t k = 0; k < frames && !stop.load(); ++k) {
    if (schedule == Schedule::kArrival) {
      std::this_thread::sleep_until(start + std::chrono::nanoseconds(static_cast<int64_t>(k) * c.ticks * 100000 / 9));
    } else {
      while (k >= meter.Count() + ahead && !stop.load()) {
        meter.WaitFor(static_cast<uint32_t>(k - ahead + 1), stop, std::chrono::milliseconds(50));
      }
    }
    const auto [data, length] = StampFrame(c, k, schedule == Schedule::kFlat);
    if (!bench::WriteAll(fd, data, length, stop)) return;
  }
  bench::WaitForClose(fd, stop, true);
}

struct Interval {
  double mean = 0, p99 = 0, max = 0;
};

struct RunResult {
  uint32_t pictures = 0;
  double cpuMsPerFrame = 0;      // receive thread + decode thread
  double receiveMsPerFrame = 0;  // socket reads, framing, dispatch into the record queue
  double decodeMsPerFrame = 0;   // decode, convert, compose, audio, pacing, presenting
  double displayMsPerFrame = 0;  // SubmitFrame + Draw, on the decode thread
  double allocationsPerFrame = 0;
  double allocatedBytesPerFrame = 0;
  uint32_t stampSecondChanges = 0;  // while allocations were counted
  Interval error;
  Interval errorBetweenKeyFrames;  // without the interval that starts at a key frame
};

constexpr uint32_t kWarmUpFrames = 60;

Interval Summarise(const std::vector<double>& errors) {
  Interval r;
  r.mean = Mean(errors);
  r.p99 = Quantile(errors, 0.99);
  r.max = Quantile(errors, 1.0);
  return r;
}

RunResult RunLive(Capture& c, DisplayManager& display, Schedule schedule, size_t frames, bool audio) {
  RunResult result;
  PictureMeter meter(frames, kWarmUpFrames);
  StampingPresenter presenter(display, meter);
  bench::LoopbackPeer peer(
      [&](int fd, const std::atomic<bool>& stop) { ReplayStream(fd, stop, c, schedule, frames, meter); });
  if (!peer.listening()) {
    std::fprintf(stderr, "no loopback port for the replaying peer\n");
    return result;
  }
  SilentDevice silence;
  Session::Options options;
  options.presenter = &presenter;
  options.audioDevice = &silence;
  options.pauses.afterDecodeStop = std::chrono::milliseconds(0);
  options.pauses.beforeDisplayReset = std::chrono::milliseconds(0);
  ClientArguments args;
  args.host = "127.0.0.1";
  args.port = std::to_string(peer.port());
  args.user = "admin";
  args.password = "1234";
  ReceiveMeter receiveMeter;
  presenter.onTitles = [&] { receiveMeter.Learn(); };
  meter.onWarm = [&] { receiveMeter.Start(); };
  HeadlessClient client(args, options);
  client.printStatus = false;
  Session& session = client.session();
  session.state().audioEnabled = audio;
  session.audio().Open();
  display.Reset(true);
  gCounting = false;
  gAllocations = 0;
  gAllocatedBytes = 0;

  client.Connect();
  if (schedule == Schedule::kAhead) {
    // Records queued ahead are what playback gives (the recorder sends ahead of its pace), and
    // the pacing reads arrivals only in live video: once the link is up, the stream counts as
    // played back. Playback's go-aheads stay off, the replaying peer does not wait for them.
    PumpUntil([&] { return meter.Count() >= 1; }, std::chrono::milliseconds(10000));
    session.state().streamMode = kStreamSearch;
  }
  const auto allowed = std::chrono::milliseconds(10000 + static_cast<int64_t>(frames) * c.ticks / 90);
  PumpUntil([&] { return meter.Count() >= frames; }, allowed);
  gCounting = false;
  const double receiveSeconds = receiveMeter.Seconds();
  client.control().Disconnect();
  PumpUntil([&] { return !client.control().HasWorkers() && !client.control().IsResetting(); });

  result.pictures = meter.Count();
  if (result.pictures < frames) {
    std::fprintf(stderr, "%u of %zu pictures shown (status \"%s\")\n", result.pictures, frames,
                 client.Status().c_str());
    return result;
  }
  const double measured = static_cast<double>(frames - kWarmUpFrames);
  result.receiveMsPerFrame = receiveSeconds * 1000.0 / measured;
  result.decodeMsPerFrame = meter.DecodeSeconds() * 1000.0 / measured;
  result.cpuMsPerFrame = result.receiveMsPerFrame + result.decodeMsPerFrame;
  result.displayMsPerFrame = meter.DisplaySeconds() * 1000.0 / measured;
  result.allocationsPerFrame = static_cast<double>(gAllocations.load()) / measured;
  result.allocatedBytesPerFrame = static_cast<double>(gAllocatedBytes.load()) / measured;
  result.stampSecondChanges = meter.SecondChanges();

  if (schedule != Schedule::kFlat && result.pictures >= 2) {
    std::vector<double> all, between;
    const auto& t = meter.Times();
    const double frameMs = c.ticks / 90.0;  // every frame is one frame period after the last
    for (size_t i = 1; i < result.pictures && i < t.size(); ++i) {
      const double e = std::fabs(std::chrono::duration<double, std::milli>(t[i] - t[i - 1]).count() - frameMs);
      all.push_back(e);
      if ((i - 1) % c.frames() % static_cast<size_t>(c.gop) != 0) between.push_back(e);
    }
    result.error = Summarise(all);
    result.errorBetweenKeyFrames = Summarise(between);
  }
  return result;
}

// ---- (d) A long live run: the simulator program as a child on a free loopback port, the real
// connection (socket, receive thread, dispatcher) with the decode thread, display and audio.
struct Child {
  pid_t pid = -1;
  uint16_t port = 0;
};

Child StartRecorder(const std::string& program, bool pal, bool audio, const StreamChoice& choice) {
  Child child;
  int out[2];
  if (pipe(out) != 0) return child;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> args = {program, "--port", "0", "--bind", "127.0.0.1", "--quiet"};
  if (pal) args.push_back("--pal");
  if (audio) args.push_back("--audio");
  if (choice.scene == recorder::Scene::kCamera) args.insert(args.end(), {"--scene", "camera"});
  if (choice.width != 704 || choice.height != 0) {
    args.insert(args.end(), {"--size", std::to_string(choice.width) + "x" + std::to_string(choice.height)});
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int spawned = posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    child.pid = -1;
    return child;
  }
  // "orvix-recorder listening on 127.0.0.1 port N (...)"
  std::string line;
  char ch;
  while (read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
  close(out[0]);
  const auto at = line.find(" port ");
  if (at != std::string::npos) child.port = static_cast<uint16_t>(std::atoi(line.c_str() + at + 6));
  return child;
}

void StopRecorder(Child& child) {
  if (child.pid <= 0) return;
  kill(child.pid, SIGTERM);
  waitpid(child.pid, nullptr, 0);
  child.pid = -1;
}

std::string ProgramBeside(const char* name) {
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
  dir = dir.substr(0, dir.find_last_of('/') + 1);
  return dir + name;
}

struct MemoryFigures {
  bool ran = false;
  double firstMb = 0, lastMb = 0, minutes = 0;
  uint64_t pictures = 0;
  uint64_t videoRecords = 0;  // video records that came: what the simulator sent
  double framesDue = 0;       // frames at the frame rate from the first picture to the end
};

MemoryFigures MemoryRun(DisplayManager& display, double minutes, bool audio, const StreamChoice& choice) {
  MemoryFigures figures;
  Child child = StartRecorder(ProgramBeside("orvix-recorder"), false, audio, choice);
  if (child.pid <= 0 || child.port == 0) {
    std::printf("(d) the simulator program could not be started beside this one\n");
    StopRecorder(child);
    return figures;
  }
  ClientArguments args;
  args.host = "127.0.0.1";
  args.port = std::to_string(child.port);
  args.user = "admin";
  args.password = "1234";
  DisplayPresenter presenter(display);
  SilentDevice silence;
  Session::Options options;
  options.presenter = &presenter;
  options.audioDevice = &silence;
  HeadlessClient client(args, options);
  client.printStatus = false;
  Session& session = client.session();
  session.state().audioEnabled = audio;
  session.audio().Open();
  DecodeThread& decode = session.decoder();
  display.Reset(true);
  client.Connect();

  const auto start = Clock::now();
  const double totalSeconds = minutes * 60.0;
  const int stepSeconds = std::max(5, static_cast<int>(totalSeconds / 10.0));
  std::printf("\n(d) Resident memory during a live run against orvix-recorder (NTSC%s), %.1f min; \"sent\" counts\n"
              "    the video records that came, \"due\" the frames at 29.97/s since the first picture\n",
              audio ? " + audio" : "", minutes);
  std::printf("    %8s  %9s  %9s  %9s  %10s\n", "elapsed", "pictures", "sent", "due", "VmRSS");
  // Frames fall due from the first picture on, so the time the login takes is not counted.
  std::optional<Clock::time_point> firstPicture;
  if (PumpUntil([&] { return decode.Totals().pictures > 0; }, std::chrono::milliseconds(10000))) {
    firstPicture = Clock::now();
  }
  auto sample = [&] {
    const auto now = Clock::now();
    const double at = std::chrono::duration<double>(now - start).count();
    const double mb = ResidentKiB() / 1024.0;
    const DecodeThread::Counts totals = decode.Totals();
    figures.pictures = totals.pictures;
    figures.videoRecords = totals.records - totals.audioRecords;
    figures.framesDue =
        firstPicture ? 1.0 + std::chrono::duration<double>(now - *firstPicture).count() * 30000.0 / 1001.0 : 0.0;
    std::printf("    %7.0fs  %9llu  %9llu  %9.0f  %7.1f MB\n", at, static_cast<unsigned long long>(figures.pictures),
                static_cast<unsigned long long>(figures.videoRecords), figures.framesDue, mb);
    std::fflush(stdout);
    // Growth is counted from the first sample with pictures shown (buffers all in use).
    if (figures.firstMb == 0 && figures.pictures > 0) figures.firstMb = mb;
    figures.lastMb = mb;
  };
  QEventLoop loop;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, sample);
  sample();
  sampler.start(stepSeconds * 1000);
  QTimer::singleShot(static_cast<int>(totalSeconds * 1000.0), &loop, &QEventLoop::quit);
  loop.exec();
  sampler.stop();
  sample();
  client.control().Disconnect();
  StopRecorder(child);
  figures.ran = figures.pictures > 0;
  figures.minutes = minutes;
  return figures;
}

void PrintUsage() {
  std::printf(
      "usage: orvix_live_path_bench [--frames N] [--capture N] [--minutes M] [--no-audio]\n"
      "                             [--scene still|camera] [--size WxH]\n"
      "  --frames N    pictures per run (default 1000)\n"
      "  --capture N   frames captured from the simulator and looped (default 300)\n"
      "  --minutes M   length of the live memory run (default 0.5; 0 skips it)\n"
      "  --no-audio    the stream without audio records\n"
      "  --scene S     the simulator's scene (default still)\n"
      "  --size WxH    the simulator's picture size for NTSC and PAL alike (default 704x480, 704x576)\n");
}

}  // namespace

int main(int argc, char** argv) {
  size_t frames = 1000;
  int captureFrames = 300;
  double minutes = 0.5;
  bool audio = true;
  StreamChoice choice;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--scene" && i + 1 < argc) {
      const std::string scene = argv[++i];
      if (scene != "still" && scene != "camera") {
        PrintUsage();
        return 2;
      }
      choice.scene = scene == "camera" ? recorder::Scene::kCamera : recorder::Scene::kStill;
      continue;
    }
    if (a == "--size" && i + 1 < argc &&
        std::sscanf(argv[++i], "%dx%d", &choice.width, &choice.height) == 2) {
      continue;
    }
    if (a == "--frames" && i + 1 < argc) frames = static_cast<size_t>(std::atol(argv[++i]));
    else if (a == "--capture" && i + 1 < argc) captureFrames = std::atoi(argv[++i]);
    else if (a == "--minutes" && i + 1 < argc) minutes = std::atof(argv[++i]);
    else if (a == "--no-audio") audio = false;
    else {
      PrintUsage();
      return a == "--help" ? 0 : 2;
    }
  }
  if (frames <= kWarmUpFrames || captureFrames < 30) {
    PrintUsage();
    return 2;
  }
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  av_log_set_level(AV_LOG_ERROR);

  // The viewer's display: 640 x 480, four cameras, titles and time stamp on.
  DisplayManager display;
  if (!display.Create(nullptr, {0, 0, 640, 480})) {
    std::fprintf(stderr, "the display could not be created\n");
    return 1;
  }
  display.SetShowTitle(true);
  const uint8_t allFour[4] = {0, 1, 2, 3};
  display.SetLayout(2, allFour);

  std::printf("Live path: simulator stream, %s scene%s (%d frames captured in process, looped%s), %zu pictures\n"
              "per run, display 640x480 layout 2 with titles; the stream reaches a Session over loopback TCP from a peer\n"
              "in this program; CPU is the receive and decode threads' CPU time per picture shown.\n",
              choice.scene == recorder::Scene::kCamera ? "camera" : "still",
              choice.height > 0 ? (" at " + std::to_string(choice.width) + "x" + std::to_string(choice.height)).c_str() : "",
              captureFrames, audio ? ", with audio" : "", frames);

  struct Standard {
    const char* name;
    bool pal;
    double bare = 0;
    RunResult flat, arrival, ahead;
  };
  Standard standards[2] = {{"NTSC", false, 0, {}, {}, {}}, {"PAL", true, 0, {}, {}, {}}};
  for (auto& s : standards) {
    Capture capture;
    recorder::RecorderOptions options;
    options.pal = s.pal;
    options.audio = audio;
    options.scene = choice.scene;
    options.width = choice.width;
    options.height = choice.height;
    if (!CaptureLive(options, captureFrames, capture)) return 1;
    const Units units = CollectUnits(capture);
    // Bare decode and the unpaced path alternate; the best of three of each is kept.
    s.bare = 1e9;
    double bestFlat = 1e9;
    for (int pass = 0; pass < 3; ++pass) {
      int pictures = 0;
      s.bare = std::min(s.bare, BareDecodeMs(units, pictures));
      const RunResult r = RunLive(capture, display, Schedule::kFlat, frames, audio);
      if (r.cpuMsPerFrame < bestFlat) bestFlat = r.cpuMsPerFrame, s.flat = r;
    }
    s.arrival = RunLive(capture, display, Schedule::kArrival, frames, audio);
    s.ahead = RunLive(capture, display, Schedule::kAhead, frames, audio);
    std::printf("  %s %dx%d: %.1f kB per frame on the wire\n", s.name, capture.width, capture.height,
                static_cast<double>(capture.bytes.size()) / capture.frames() / 1000.0);
  }

  std::printf("\n(a) CPU per picture, ms, after the first %u: total = receive + decode; receive = the receive\n"
              "    thread (socket reads, framing, record queue); decode = the decode thread (decode, convert, compose,\n"
              "    audio, pacing, presenting), of which display = SubmitFrame + Draw\n", kWarmUpFrames);
  std::printf("    %-34s %8s %8s %8s %8s %8s %8s\n", "run", "pictures", "total", "receive", "decode", "display",
              "vs bare");
  for (const auto& s : standards) {
    auto row = [&](const char* what, const RunResult& r) {
      std::printf("    %-4s %-29s %8u %8.3f %8.3f %8.3f %8.3f %7.2fx\n", s.name, what, r.pictures, r.cpuMsPerFrame,
                  r.receiveMsPerFrame, r.decodeMsPerFrame, r.displayMsPerFrame,
                  r.cpuMsPerFrame / s.bare);
    };
    std::printf("    %-4s %-29s %8s %8.3f %8s %8s %8s %7.2fx\n", s.name, "bare libavcodec decode", "", s.bare, "", "", "",
                1.0);
    row("live path, no pacing wait", s.flat);
    row("live path, live arrival", s.arrival);
    row("live path, queued ahead", s.ahead);
  }

  std::printf("\n(b) Pacing: |interval between pictures - frame period|, ms, over %zu pictures; \"after key\" is the\n"
              "    interval from each key frame to the next picture, left out on the right\n", frames);
  std::printf("    %-34s %26s   %26s\n", "", "all intervals", "leaving out after key");
  std::printf("    %-34s %8s %8s %8s   %8s %8s %8s\n", "run", "mean", "p99", "max", "mean", "p99", "max");
  for (const auto& s : standards) {
    for (const auto& [what, r] : {std::pair<const char*, const RunResult*>{"live arrival", &s.arrival},
                                  {"queued ahead", &s.ahead}}) {
      std::printf("    %-4s %-29s %8.3f %8.3f %8.3f   %8.3f %8.3f %8.3f\n", s.name, what, r->error.mean, r->error.p99,
                  r->error.max, r->errorBetweenKeyFrames.mean, r->errorBetweenKeyFrames.p99,
                  r->errorBetweenKeyFrames.max);
    }
  }

  std::printf("\n(c) Heap allocations (operator new) per picture after the first %u\n", kWarmUpFrames);
  std::printf("    %-34s %12s %12s\n", "run", "allocations", "bytes");
  for (const auto& s : standards) {
    for (const auto& [what, r] : {std::pair<const char*, const RunResult*>{"no pacing wait", &s.flat},
                                  {"live arrival", &s.arrival},
                                  {"queued ahead", &s.ahead}}) {
      std::printf("    %-4s %-29s %12.2f %12.1f\n", s.name, what, r->allocationsPerFrame, r->allocatedBytesPerFrame);
    }
  }
  std::printf("    (the time stamp's second changed %u / %u times while NTSC / PAL live arrival was counted)\n",
              standards[0].arrival.stampSecondChanges, standards[1].arrival.stampSecondChanges);

  const MemoryFigures memory = minutes > 0 ? MemoryRun(display, minutes, audio, choice) : MemoryFigures{};

  std::printf("\nAgainst the goals\n");
  std::printf("    %-52s %10s %10s %10s\n", "figure", "NTSC", "PAL", "goal");
  std::printf("    %-52s %9.2fx %9.2fx %10s\n", "(a) live path / bare decode, CPU, no pacing wait",
              standards[0].flat.cpuMsPerFrame / standards[0].bare, standards[1].flat.cpuMsPerFrame / standards[1].bare,
              "<= 1.15x");
  std::printf("    %-52s %10.3f %10.3f %10s\n", "(a) live path minus bare decode, ms per picture",
              standards[0].flat.cpuMsPerFrame - standards[0].bare, standards[1].flat.cpuMsPerFrame - standards[1].bare,
              "");
  std::printf("    %-52s %10.3f %10.3f %10s\n", "(b) pacing error p99, ms, queued ahead, all",
              standards[0].ahead.error.p99, standards[1].ahead.error.p99, "<= 2 ms");
  std::printf("    %-52s %10.3f %10.3f %10s\n", "(b) pacing error p99, ms, queued ahead, not after key",
              standards[0].ahead.errorBetweenKeyFrames.p99, standards[1].ahead.errorBetweenKeyFrames.p99, "<= 2 ms");
  std::printf("    %-52s %10.3f %10.3f %10s\n", "(b) pacing error p99, ms, live arrival", standards[0].arrival.error.p99,
              standards[1].arrival.error.p99, "<= 2 ms");
  std::printf("    %-52s %10.2f %10.2f %10s\n", "(c) heap allocations per picture, live arrival",
              standards[0].arrival.allocationsPerFrame, standards[1].arrival.allocationsPerFrame, "");
  if (memory.ran) {
    std::printf("    %-52s %7.1f MB %10s %10s\n", "(d) resident memory growth during the live run", memory.lastMb - memory.firstMb,
                "", "");
    std::printf("    %-52s %10.4f %10s %10s\n", "(d) pictures shown / sent, live run",
                memory.videoRecords > 0 ? static_cast<double>(memory.pictures) / static_cast<double>(memory.videoRecords) : 0.0,
                "", "1");
    std::printf("    %-52s %10.4f %10s %10s\n", "(d) pictures shown / due at the frame rate, live run",
                memory.framesDue > 0 ? static_cast<double>(memory.pictures) / memory.framesDue : 0.0, "", "1");
  }
  return 0;
}
