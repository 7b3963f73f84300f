/*
 * Measures how late a precise timer on the window thread fires, per named benchmark step, and
 * explains each step's worst gaps. The constructor opens the thread's schedstat file, starts the
 * timer, installs a signal handler and launches a watcher thread. OnTick files each gap's lateness
 * under the current Step. For a new worst it builds a Late from scheduler time splits, the longest
 * delivery TimedApplication::notify reported through Delivered, and the watcher's sample. Watch
 * polls every millisecond and, once a tick is overdue, signals the window thread so it records its
 * own backtrace. The constructor must run on the window thread, since it captures that thread's
 * ids.
 */
#include "bench/viewer/window_thread_probe.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QMetaEnum>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace orvix::bench {
namespace {

// Converts a steady-clock duration to fractional milliseconds, e.g. 1'500'000 ns gives 1.5.
double Ms(WindowThreadProbe::Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Steady-clock nanoseconds as a plain integer, so the value can sit in the std::atomic<int64_t>
// fields shared with the watcher.
int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(WindowThreadProbe::Clock::now().time_since_epoch()).count(); }

// The window thread's own backtrace, recorded in the signal handler for the watcher.
constexpr int kMaxFrames = 48;
// Written only by the signal handler on the window thread; read by the watcher once it sees
// gFrameCount become zero or more.
void* gFrames[kMaxFrames];
// -1 means no backtrace has been recorded for the current request; the watcher resets it before
// each signal and polls until it changes.
std::atomic<int> gFrameCount{-1};
constexpr int kSampleSignal = SIGURG;  // ignored by default; nothing else here uses it

// Runs in the signal handler on the window thread; the release store publishes the gFrames
// contents before the count that the watcher loads with acquire.
void RecordFrames(int) { gFrameCount.store(backtrace(gFrames, kMaxFrames), std::memory_order_release); }

// "library(mangled+0x12) [0x...]" as "function (library)".
std::string FrameText(const char* symbol) {
  std::string text = symbol;
  // open, plus and close bracket the mangled name and its offset in one backtrace_symbols line.
  const auto open = text.find('('), plus = text.find('+', open), close = text.find(')', open);
  std::string library = text.substr(0, open);
  // Keeps only the file name of the library path; with no slash, npos + 1 wraps to 0 and the whole
  // text is kept.
  library = library.substr(library.find_last_of('/') + 1);
  // A line without the parenthesized symbol is returned as it came.
  if (open == std::string::npos || close == std::string::npos) return text;
  // The name runs up to a '+' inside the parentheses, else up to ')'; for "lib.so(_Z1fv+0x12)" it
  // is "_Z1fv".
  std::string name = text.substr(open + 1, (plus != std::string::npos && plus < close ? plus : close) - open - 1);
  if (name.empty()) return "? (" + library + ")";
  int status = 0;
  // When demangling fails, as for unmangled C names, the name stays as read.
  if (char* plain = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status)) {
    name = plain;
    std::free(plain);
  }
  // Long template names are cut to 107 characters plus "...", 110 in all.
  if (name.size() > 110) name = name.substr(0, 107) + "...";
  return name + " (" + library + ")";
}

// Reads a whole small /proc file; a path that cannot be opened gives an empty string.
std::string ReadSmallFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream text;
  text << f.rdbuf();
  return text.str();
}

}  // namespace

std::string WindowThreadProbe::Delivery::Text() const {
  // No delivery was recorded since the last tick.
  if (receiver == nullptr) return "no single event";
  // Gets the enumerator name from Qt's meta-object; a value with no name, such as a user event
  // type, is printed as its number.
  const char* typeName = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
  char text[200];
  // snprintf truncates to 199 characters when the class names are long; the to_string temporary
  // lives until the call returns.
  std::snprintf(text, sizeof text, "%.1f ms in one event: %s to %s%s%s", ms,
                typeName ? typeName : std::to_string(static_cast<int>(type)).c_str(), receiver,
                parent ? " of " : "", parent ? parent : "");
  return text;
}

// Nearest-rank 99th percentile of the step's per-tick lateness.
double WindowThreadProbe::Step::P99() const {
  if (lateMs.empty()) return 0;
  std::vector<double> sorted = lateMs;
  std::sort(sorted.begin(), sorted.end());
  // With 250 ticks, ceil(247.5) = 248, so index 247 is returned; with one tick the rank is 1 and
  // index 0 is returned.
  const auto rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(sorted.size())));
  return sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
}

WindowThreadProbe::WindowThreadProbe(std::chrono::milliseconds interval) : interval_(interval) {
  // thread-self resolves to the calling thread, so the descriptor reports the window thread's
  // scheduler times.
  schedstat_ = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
  uint64_t onCore = 0, waiting = 0;
  // A trial read at start: if the contents cannot be parsed, the descriptor is closed and
  // SchedulerAccountingRead reports false.
  if (schedstat_ >= 0 && !ReadSchedulerTimes(onCore, waiting)) {
    ::close(schedstat_);
    schedstat_ = -1;
  }
  // A precise timer, so that lateness measures the loop and not the timer's own slack.
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(interval_);
  // The lambda captures this; the timer is a member, so it is destroyed with the probe and cannot
  // fire after it.
  QObject::connect(&timer_, &QTimer::timeout, [this] { OnTick(); });
  timer_.start();

  // The kernel thread id is used for /proc/self/task/<tid>, and the pthread handle separately for
  // pthread_kill.
  windowTid_ = static_cast<pid_t>(::syscall(SYS_gettid));
  windowThread_ = pthread_self();
  void* warm[2];
  backtrace(warm, 2);  // loads the unwinder now, not first inside the signal handler
  struct sigaction action {};
  action.sa_handler = RecordFrames;
  // With SA_RESTART, system calls on the window thread that are interrupted by the sampling signal
  // resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  // The handler is installed process-wide; pthread_kill aims the signal at the window thread
  // alone.
  sigaction(kSampleSignal, &action, nullptr);
  // Both stamps start at now, so the first overdue check and the first watcher gap are not
  // measured from the clock's epoch.
  lastTickNs_ = NowNs();
  watcherWokeNs_ = NowNs();
  // Started last, after every field it reads has been set.
  watcher_ = std::thread([this] { Watch(); });
}

WindowThreadProbe::~WindowThreadProbe() {
  // The watcher checks the flag after each 1 ms sleep, so join waits about one loop, or up to 200
  // ms more if a sample is in progress.
  stopWatching_ = true;
  watcher_.join();
  if (schedstat_ >= 0) ::close(schedstat_);
}

void WindowThreadProbe::Watch() {
  // With a 5 ms interval and kSampleAfter of 10 ms, sampling begins once 15 ms have passed since
  // the last tick.
  const int64_t overdue = std::chrono::nanoseconds(interval_ + kSampleAfter).count();
  while (!stopWatching_.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int64_t now = NowNs();
    // Time since the watcher's previous wake-up; the exchange also stamps this wake-up for OnTick
    // to read.
    const int64_t between = now - watcherWokeNs_.exchange(now);
    int64_t longest = watcherLongestNs_.load();
    // Lock-free maximum: a failed compare_exchange reloads longest, for instance after OnTick
    // reset it to 0, and the loop retries while between is still larger.
    while (between > longest && !watcherLongestNs_.compare_exchange_weak(longest, between)) {
    }
    const uint64_t gap = gap_.load();
    // At most one sample per gap: gap_ holds the tick count, and sampledGap_ the gap already
    // sampled.
    if (gap == sampledGap_ || NowNs() - lastTickNs_.load() < overdue) continue;
    // Marked before sampling, so a slow sample is not repeated for the same gap.
    sampledGap_ = gap;
    Sample sample = SampleWindowThread();
    sample.gap = gap;
    // Published under the lock that OnTick takes when it reads the sample at the end of the gap.
    std::lock_guard guard(sampleLock_);
    gapSample_ = std::move(sample);
  }
}

WindowThreadProbe::Sample WindowThreadProbe::SampleWindowThread() const {
  Sample sample;
  const std::string task = "/proc/self/task/" + std::to_string(windowTid_) + "/";
  // The state letter is the third field of stat, after the name in parentheses.
  const std::string stat = ReadSmallFile(task + "stat");
  // rfind, because the command name inside the parentheses may itself contain ')'; the state
  // letter follows ") ".
  const auto close = stat.rfind(')');
  const char state = close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
  // A wchan of "0" or empty means the thread is not waiting in the kernel.
  const std::string wchan = ReadSmallFile(task + "wchan");
  sample.where = std::string("state ") + state + (wchan.empty() || wchan == "0" ? "" : ", waiting in the kernel's " + wchan);
  // Reset before signalling, so a count from an earlier sample is not taken as this one.
  gFrameCount.store(-1);
  pthread_kill(windowThread_, kSampleSignal);
  // If the handler has not run within 200 ms, the sample is returned with no frames.
  const auto give = Clock::now() + std::chrono::milliseconds(200);
  while (gFrameCount.load(std::memory_order_acquire) < 0 && Clock::now() < give) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  const int count = gFrameCount.load(std::memory_order_acquire);
  // A count of 0 leaves frames empty.
  if (count > 0) sample.frames.assign(gFrames, gFrames + count);
  return sample;
}

std::string WindowThreadProbe::Sample::Text() const {
  std::string text = where;
  if (frames.empty()) return text + "; no stack (the thread did not take the signal within 200 ms)";
  // backtrace_symbols returns one malloc'd block, freed once below.
  char** symbols = backtrace_symbols(frames.data(), static_cast<int>(frames.size()));
  if (symbols == nullptr) return text;
  // The first frames are the handler and the signal's return into libc: start after them.
  int first = 0;
  // Only the first four frames are searched, and never the last; if the second frame is in
  // libc.so, the stack shown starts at the third.
  for (int i = 0; i < std::min<int>(4, static_cast<int>(frames.size()) - 1); ++i) {
    if (std::strstr(symbols[i], "libc.so")) {
      first = i + 1;
      break;
    }
  }
  // At most 16 frames are shown.
  for (int i = first, shown = 0; i < static_cast<int>(frames.size()) && shown < 16; ++i, ++shown) {
    text += "\n        " + FrameText(symbols[i]);
  }
  std::free(symbols);
  return text;
}

bool WindowThreadProbe::ReadSchedulerTimes(uint64_t& onCore, uint64_t& waiting) const {
  if (schedstat_ < 0) return false;
  char text[96];
  // pread at offset 0 rereads the same open descriptor without seeking, and leaves one byte free
  // for the terminator.
  const ssize_t n = ::pread(schedstat_, text, sizeof text - 1, 0);
  if (n <= 0) return false;
  text[n] = '\0';
  char* end = nullptr;
  // The first two numbers are time on a core and time waiting for one, in ns; anything after them
  // is ignored.
  onCore = std::strtoull(text, &end, 10);
  // No digits parsed means the contents are not in the expected form.
  if (end == text) return false;
  waiting = std::strtoull(end, nullptr, 10);
  return true;
}

void WindowThreadProbe::Begin(const std::string& name) {
  // Steps are found by name, so repeated runs of one step add to the same Step.
  auto it = std::find_if(steps_.begin(), steps_.end(), [&](const Step& s) { return s.name == name; });
  if (it == steps_.end()) {
    Step step;
    step.name = name;
    // push_back may move every Step; current_ is set again just below, so no pointer from before
    // the move is used.
    steps_.push_back(std::move(step));
    it = steps_.end() - 1;
  }
  ++it->runs;
  // haveLast_ is left as it was, so a gap already under way when Begin is called is charged to the
  // new step.
  current_ = &*it;
  // intoRunMs of a late tick is measured from here.
  runBegan_ = Clock::now();
}

void WindowThreadProbe::Pause() {
  current_ = nullptr;
  // The gap that ends at the next tick is then dropped, so time before it is charged to no step.
  haveLast_ = false;
}

void WindowThreadProbe::Delivered(const char* receiver, const char* parent, QEvent::Type type,
                                  Clock::time_point start, Clock::time_point end, uint64_t ticksAtStart) {
  // A delivery that began before the latest tick had the timer fire inside it, in a nested loop,
  // so it did not hold the loop up and is not counted.
  if (ticksAtStart != ticks_) return;
  const double ms = Ms(end - start);
  // Only the longest delivery of the gap is kept.
  if (ms > gapDelivery_.ms) gapDelivery_ = {ms, receiver, parent, type};
}

void WindowThreadProbe::OnTick() {
  const auto now = Clock::now();
  uint64_t onCore = 0, waiting = 0;
  // Read first, as close as possible to the moment the tick ran.
  const bool read = ReadSchedulerTimes(onCore, waiting);
  // After the increment, ticks_ numbers the gap that starts now; Delivered and the watcher's
  // sample compare against it.
  ++ticks_;
  // The watcher's longest time without waking during this gap, the time since it last woke
  // included (it may not have woken at all).
  const int64_t watcherHeld =
      std::max(watcherLongestNs_.exchange(0), NowNs() - watcherWokeNs_.load()) - 1'000'000;
  // Without haveLast_ the gap has no start, as after Pause or a step's first Begin.
  if (current_ != nullptr && haveLast_) {
    const double gap = Ms(now - last_);
    // With a 5 ms interval, ticks 12.3 ms apart are 7.3 ms late; a tick that comes early counts as
    // 0.
    const double late = std::max(0.0, gap - static_cast<double>(interval_.count()));
    current_->lateMs.push_back(late);
    // The first tick of a step sets worst even when its lateness is zero.
    const bool first = current_->lateMs.size() == 1;
    // The full record is built only when it could replace one of the two worst ticks.
    if (late > current_->worst.lateMs || late > current_->worstOwn.lateMs || first) {
      Late l;
      l.lateMs = late;
      l.run = current_->runs;
      l.intoRunMs = Ms(now - runBegan_);
      if (read) {
        // Differences of the cumulative ns counters since the last tick; 9 ms on a core and 2 ms
        // waiting in a 12 ms gap leave 1 ms asleep.
        l.onCoreMs = static_cast<double>(onCore - lastOnCore_) / 1e6;
        l.waitingMs = static_cast<double>(waiting - lastWaiting_) / 1e6;
        // Clamped at 0 because the counters and the clock are read at slightly different moments.
        l.asleepMs = std::max(0.0, gap - l.onCoreMs - l.waitingMs);
      }
      l.delivery = gapDelivery_;
      {
        std::lock_guard guard(sampleLock_);
        // The sample is used only if the watcher took it for the gap now ending, numbered ticks_ -
        // 1 after the increment above.
        if (gapSample_.gap == ticks_ - 1 && gapSample_.taken()) l.sample = gapSample_;
      }
      // watcherHeld already has the watcher's own 1 ms sleep taken off; a negative result becomes
      // 0.
      l.watcherLateMs = std::max(0.0, static_cast<double>(watcherHeld) / 1e6);
      if (late > current_->worst.lateMs || first) current_->worst = l;
      // worstOwn skips gaps in which the watcher was held for half the lateness or more.
      if ((late > current_->worstOwn.lateMs || first) && !l.ProcessHeld()) current_->worstOwn = l;
    }
  }
  // Steps_ may grow (and move) only in Begin, which also resets current_.
  haveLast_ = current_ != nullptr;
  last_ = now;
  lastOnCore_ = onCore;
  lastWaiting_ = waiting;
  // Cleared so that each gap names its own longest delivery.
  gapDelivery_ = {};
  // Stamped before gap_ changes, so a watcher that sees the new gap also sees its start time.
  lastTickNs_ = NowNs();
  gap_ = ticks_;
}

bool TimedApplication::notify(QObject* receiver, QEvent* event) {
  // Events delivered on other threads, or before SetProbe, pass straight through.
  if (probe_ == nullptr || QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
  // Read before the delivery: the receiver may be deleted by it.
  const char* receiverClass = receiver->metaObject()->className();
  const char* parentClass = receiver->parent() ? receiver->parent()->metaObject()->className() : nullptr;
  const QEvent::Type type = event->type();
  // Taken before dispatch; if OnTick runs inside this delivery, Delivered sees a changed count and
  // drops it.
  const uint64_t ticks = probe_->TickCount();
  const auto start = WindowThreadProbe::Clock::now();
  const bool result = QApplication::notify(receiver, event);
  probe_->Delivered(receiverClass, parentClass, type, start, WindowThreadProbe::Clock::now(), ticks);
  return result;
}

}  // namespace orvix::bench
