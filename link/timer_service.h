#pragma once
// Window timers by id (101 progress, 102 keep-alive). The connection asks for them here and
// receives their ticks through its OnTimer, always on the window thread; tests drive the
// ticks by hand instead of waiting for real time.

#include <functional>

namespace orvix {

class TimerService {
 public:
  virtual ~TimerService() = default;
  virtual void StartTimer(int id, int periodMs) = 0;
  virtual void StopTimer(int id) = 0;
};

}  // namespace orvix
