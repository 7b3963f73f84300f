#pragma once
// An auto-reset event: the signal that records wait in the record queue. The receive thread
// sets it after every record it queues and the decode thread's stop sets it; the decode thread
// waits on it and a wake resets it. Waits are always bounded so a stopping thread never hangs
// on a wake-up it missed.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace orvix {

class AutoResetEvent {
 public:
  void Set() {
    {
      std::lock_guard guard(lock_);
      signalled_ = true;
    }
    wake_.notify_one();
  }

  // True when the event was set (and is now reset), false after `timeout`.
  bool WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock guard(lock_);
    if (!wake_.wait_for(guard, timeout, [this] { return signalled_; })) return false;
    signalled_ = false;
    return true;
  }

  void Reset() {
    std::lock_guard guard(lock_);
    signalled_ = false;
  }

 private:
  std::mutex lock_;
  std::condition_variable wake_;
  bool signalled_ = false;
};

}  // namespace orvix
