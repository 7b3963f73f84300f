/*
 * Keeps one QTimer per id, made by the first StartTimer for that id and kept until the service
 * goes; each timeout calls the one tick callback with its id.
 */
#pragma once
// Window timers on the Qt event loop of the thread that owns this object.

#include <QTimer>
#include <functional>
#include <map>
#include <memory>

#include "session/timer_service.h"

namespace orvix {

class QtTimerService : public TimerService {
 public:
  explicit QtTimerService(std::function<void(int id)> onTick) : onTick_(std::move(onTick)) {}

  void StartTimer(int id, int periodMs) override {
    auto& timer = timers_[id];
    if (!timer) {
      timer = std::make_unique<QTimer>();
      QObject::connect(timer.get(), &QTimer::timeout, [this, id] { onTick_(id); });
    }
    // Starting a running timer again restarts its period; StopTimer keeps the entry, so IsActive
    // then reads false.
    timer->start(periodMs);
  }

  void StopTimer(int id) override {
    auto it = timers_.find(id);
    if (it != timers_.end()) it->second->stop();
  }

  bool IsActive(int id) const {
    auto it = timers_.find(id);
    return it != timers_.end() && it->second->isActive();
  }

 private:
  std::function<void(int)> onTick_;
  std::map<int, std::unique_ptr<QTimer>> timers_;
};

}  // namespace orvix
