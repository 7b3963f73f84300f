#pragma once
// The receive thread: runs the dispatch step back to back while it makes progress and sleeps
// 10 ms when it makes none. The run flag is looked at after every step, so a stop takes
// effect within one step or one 10 ms sleep. Started after the byte queue is open, stopped
// before it is closed; Stop is called on the window thread only.

#include <atomic>
#include <thread>

#include "link/dispatcher.h"

namespace orvix {

class ReceiveThread {
 public:
  ~ReceiveThread() { Stop(); }
  void Start(Dispatcher& dispatcher);
  void Stop();
  bool IsRunning() const { return thread_.joinable(); }

 private:
  void Run(Dispatcher& dispatcher);

  std::atomic<uint32_t> runFlag_{0};
  std::thread thread_;
};

}  // namespace orvix
