#pragma once
// Window timers by id. The recorder control asks for them here and receives their ticks
// through its OnTimer, always on the window thread; tests drive the ticks by hand instead of
// waiting for real time.

namespace orvix {

// The progress of a search waiting for its answer, every 100 ms.
inline constexpr int TIMER_PROGRESS = 101;
// REQ_KEEP_ALIVE every 30 s while logged in.
inline constexpr int TIMER_KEEPALIVE = 102;

class TimerService {
 public:
  virtual ~TimerService() = default;
  virtual void StartTimer(int id, int periodMs) = 0;
  virtual void StopTimer(int id) = 0;
};

}  // namespace orvix
