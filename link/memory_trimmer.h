#pragma once
// Hands the memory the allocator keeps back to the system after a connection's threads and
// queues have given back megabytes, so a viewer left connecting and disconnecting for days does
// not creep up in resident memory. Trimming a large heap takes milliseconds, so it runs on a
// thread of its own rather than the window thread. One trim at a time: a trim asked for while
// one runs is not needed and is skipped. The destructor waits for a trim under way.

#include <atomic>
#include <thread>

namespace orvix {

class MemoryTrimmer {
 public:
  MemoryTrimmer() = default;
  ~MemoryTrimmer();
  MemoryTrimmer(const MemoryTrimmer&) = delete;
  MemoryTrimmer& operator=(const MemoryTrimmer&) = delete;

  // Window thread.
  void TrimSoon();

 private:
  std::thread thread_;
  std::atomic<bool> trimming_{false};
};

}  // namespace orvix
