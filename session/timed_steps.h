#pragma once
// TimedSteps: the recorder control's one sequencer of timed steps. The connection's reset
// pauses after the decode thread is told to stop and before the display is reset, entering
// search pauses while the live stream's last pictures arrive, and Exit pauses before the
// window closes; the window thread never sleeps through any of them. Each pause is a single-shot
// timer on the event loop, and the step after it runs when it fires.
//
// While a step waits the control is busy: work asked for meanwhile (a command, a Connect pressed
// during the reset) is kept and runs, in the order asked, once no step waits. Each piece may
// start a sequence of its own; what is left then waits for that one. A pause of zero runs its
// step at once.
//
// Window thread only.

#include <chrono>
#include <deque>
#include <functional>

#include <QTimer>

namespace orvix {

class TimedSteps {
 public:
  TimedSteps();
  TimedSteps(const TimedSteps&) = delete;
  TimedSteps& operator=(const TimedSteps&) = delete;

  // Runs `step` after `pause`: at once for a pause of zero or while finishing now. A step that
  // still waits is run at once first, with whatever it starts in turn: the new sequence does not
  // wait for a pause that the old one no longer needs.
  void After(std::chrono::milliseconds pause, std::function<void()> step);
  // Runs `work` at once when no step waits, else once none does.
  void WhenIdle(std::function<void()> work);
  // True while a step waits for its pause.
  bool Busy() const { return static_cast<bool>(waiting_); }
  // Runs every waiting step at once, without pauses, and drops the work that waits for them:
  // the owner is going away. Safe to repeat.
  void FinishNow();

 private:
  void RunWaitingStep();
  void RunIdleWork();

  QTimer timer_;
  std::function<void()> waiting_;
  std::deque<std::function<void()>> idleWork_;
  bool finishingNow_ = false;
};

}  // namespace orvix
