#pragma once
// RepaintPoster: asks the window thread to repaint the display after a drawing, from any
// thread. While one request waits, further requests post nothing, so a busy window thread never
// finds a backlog of them, and posting takes no memory from the heap.
//
// Threads: Request may be called from any thread; the poster must be made on the window
// thread, which runs the repaint it was given when the request is delivered. A request is
// marked handled before the repaint runs, so a drawing made after that posts again.

#include <atomic>
#include <functional>
#include <memory>

namespace orvix {

class RepaintPoster {
 public:
  explicit RepaintPoster(std::function<void()> repaint);
  ~RepaintPoster();
  RepaintPoster(const RepaintPoster&) = delete;
  RepaintPoster& operator=(const RepaintPoster&) = delete;

  void Request();

 private:
  class Target;
  void Delivered();  // window thread

  std::function<void()> repaint_;
  std::unique_ptr<Target> target_;  // lives on the window thread, receives the requests
  std::atomic<bool> pending_{false};
};

}  // namespace orvix
