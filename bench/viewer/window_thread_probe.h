#pragma once
// How long the window thread is kept from running its event loop. A timer on the window
// thread ticks every few milliseconds; each tick notes how much later than its interval it
// came (the gap since the previous tick minus the interval), under the name of the step the
// benchmark has under way. The window thread's event loop is the only thing that runs the
// timer, so a late tick is time the loop could not run: work done on the window thread, a wait
// on it, or the thread waiting for a core.
//
// For the tick that came latest in each step the gap is split, from the scheduler's own
// accounting of the thread (/proc/thread-self/schedstat), into time on a core, time waiting
// for a core and time asleep (in the loop's own wait, or in a sleep, join or lock); and the
// longest single event delivery that ran in that gap without letting the loop tick is named
// (its receiver's class and the event's type), which says where the window thread was.
//
// And to say what it was doing: a watcher thread looks every millisecond, and once a tick is
// kSampleAfter overdue it samples the window thread once for that gap: its state and what the
// kernel has it waiting in (/proc/.../stat and wchan) and its call stack (a signal makes the
// thread record its own backtrace, read back by the watcher). The sample of each step's
// longest gap is kept. The watcher's own wake-ups are the control: when it too was held for
// most of a gap, the whole process was, and the gap is the machine's, not the window thread's.
//
// Window thread: the probe's timer, Begin/Pause and the delivery notes. The watcher shares
// only the time of the last tick, a per-gap flag and the sample under a lock.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvix::bench {

class WindowThreadProbe {
 public:
  using Clock = std::chrono::steady_clock;

  // The longest event delivery of a gap that ran without a tick.
  struct Delivery {
    double ms = 0;
    const char* receiver = nullptr;  // class name of the receiver
    const char* parent = nullptr;    // class name of its parent, if any
    QEvent::Type type = QEvent::None;
    std::string Text() const;
  };
  // The watcher's look at the window thread during one gap.
  struct Sample {
    uint64_t gap = 0;                // which gap (the tick count when it began)
    std::string where;               // its state and the kernel's wait channel
    std::vector<void*> frames;       // its call stack, innermost first
    bool taken() const { return !where.empty(); }
    std::string Text() const;        // state and the named frames, one per line
  };
  // One late tick, and where the window thread's time went during its gap.
  struct Late {
    double lateMs = 0;
    int run = 0;              // which run of the step (from 1)
    double intoRunMs = 0;     // when the gap ended, from the start of that run
    double onCoreMs = -1;     // -1: the scheduler's accounting could not be read
    double waitingMs = -1;    // runnable, waiting for a core
    double asleepMs = -1;     // the rest of the gap
    Delivery delivery;
    Sample sample;            // the watcher's, if the gap grew long enough
    // The longest the watcher's own 1 ms sleep overran during the gap. When that is half the
    // lateness or more, every thread of the process was held (the machine did not run it, or
    // gave it no core), not the window thread alone.
    double watcherLateMs = 0;
    bool ProcessHeld() const { return lateMs > 0 && watcherLateMs >= 0.5 * lateMs; }
  };
  struct Step {
    std::string name;
    int runs = 0;
    std::vector<double> lateMs;  // every tick's lateness
    Late worst;     // the tick that came latest
    Late worstOwn;  // the latest of those while the rest of the process ran
    double P99() const;
    double Longest() const { return worst.lateMs; }
    double LongestOwn() const { return worstOwn.lateMs; }
  };

  static constexpr std::chrono::milliseconds kSampleAfter{10};

  explicit WindowThreadProbe(std::chrono::milliseconds interval);
  ~WindowThreadProbe();
  WindowThreadProbe(const WindowThreadProbe&) = delete;
  WindowThreadProbe& operator=(const WindowThreadProbe&) = delete;

  // Ticks from now on count for the step `name` (one more run of it), until the next Begin
  // or Pause.
  void Begin(const std::string& name);
  // Ticks are not counted until the next Begin (a new window being built, say); the first
  // gap after it is not counted either.
  void Pause();

  // From the application: one event delivered on the window thread, from `start` to `end`.
  // `ticksAtStart` is TickCount() when it began: a delivery the timer ticked in ran a loop of
  // its own and kept nothing waiting.
  void Delivered(const char* receiver, const char* parent, QEvent::Type type, Clock::time_point start,
                 Clock::time_point end, uint64_t ticksAtStart);
  uint64_t TickCount() const { return ticks_; }

  const std::vector<Step>& Steps() const { return steps_; }
  std::chrono::milliseconds interval() const { return interval_; }
  bool SchedulerAccountingRead() const { return schedstat_ >= 0; }

 private:
  void OnTick();
  // Time on a core and time waiting for one, ns, of the calling thread; false when unreadable.
  bool ReadSchedulerTimes(uint64_t& onCore, uint64_t& waiting) const;
  void Watch();
  Sample SampleWindowThread() const;

  std::chrono::milliseconds interval_;
  QTimer timer_;
  int schedstat_ = -1;  // /proc/thread-self/schedstat of the window thread, kept open
  std::vector<Step> steps_;
  Step* current_ = nullptr;
  Clock::time_point runBegan_{};
  bool haveLast_ = false;
  Clock::time_point last_{};
  uint64_t lastOnCore_ = 0, lastWaiting_ = 0;
  uint64_t ticks_ = 0;
  Delivery gapDelivery_;  // the longest delivery since the last tick

  pid_t windowTid_ = 0;
  pthread_t windowThread_{};
  std::atomic<int64_t> lastTickNs_{0};  // steady clock
  std::atomic<uint64_t> gap_{0};         // = ticks_, for the watcher
  uint64_t sampledGap_ = ~uint64_t{0};   // watcher only
  std::atomic<bool> stopWatching_{false};
  std::mutex sampleLock_;
  Sample gapSample_;
  std::atomic<int64_t> watcherWokeNs_{0};      // the watcher's last wake-up
  std::atomic<int64_t> watcherLongestNs_{0};   // its longest time between wake-ups since the last tick
  std::thread watcher_;
};

// The application with every event delivery on the window thread timed for the probe.
class TimedApplication : public QApplication {
 public:
  TimedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  void SetProbe(WindowThreadProbe* probe) { probe_ = probe; }
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  WindowThreadProbe* probe_ = nullptr;
};

}  // namespace orvix::bench
