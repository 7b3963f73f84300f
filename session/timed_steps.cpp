#include "session/timed_steps.h"

#include <utility>

namespace orvix {

TimedSteps::TimedSteps() {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    RunWaitingStep();
    RunIdleWork();
  });
}

void TimedSteps::After(std::chrono::milliseconds pause, std::function<void()> step) {
  // A step still waiting belongs to a sequence that the new one overtakes: it runs now, and
  // so does anything it starts in turn.
  while (waiting_) RunWaitingStep();
  if (pause.count() <= 0 || finishingNow_) {
    step();
    return;
  }
  waiting_ = std::move(step);
  timer_.start(pause);
}

void TimedSteps::RunWaitingStep() {
  timer_.stop();
  std::function<void()> step = std::move(waiting_);
  waiting_ = nullptr;
  if (step) step();
}

void TimedSteps::WhenIdle(std::function<void()> work) {
  if (!Busy()) {
    work();
    return;
  }
  idleWork_.push_back(std::move(work));
}

void TimedSteps::RunIdleWork() {
  // Each piece may start another sequence; what is left then waits for that one.
  while (!Busy() && !idleWork_.empty()) {
    std::function<void()> work = std::move(idleWork_.front());
    idleWork_.pop_front();
    work();
  }
}

void TimedSteps::FinishNow() {
  idleWork_.clear();
  finishingNow_ = true;
  while (waiting_) RunWaitingStep();
  finishingNow_ = false;
  idleWork_.clear();
}

}  // namespace orvix
