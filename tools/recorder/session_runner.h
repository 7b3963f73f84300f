#pragma once
// One served client on a thread of its own, so that several clients each get their pictures
// at the camera's pace however long another one's take to make. The thread runs the
// session's loop (requests when the socket has bytes, timed work when it is due) until the
// session ends or the server's stop flag is set; the wake pipe, written once at stop and
// never drained, ends its wait at once. When the session ends the thread shuts the socket
// down, so the client sees the close at once; the socket itself is closed only when the
// runner is destroyed after its thread is joined, so the server may look at it meanwhile.
// Shared with the server's thread: the finished flag (atomic) and the socket (read-only
// polling); everything else belongs to the runner's thread.

#include <atomic>
#include <memory>
#include <thread>

#include "tools/recorder/request_log.h"
#include "tools/recorder/session.h"

namespace orvix::recorder {

class SessionRunner {
 public:
  // Starts the thread; `session` has been started already.
  SessionRunner(std::unique_ptr<Session> session, RequestLog& log, int wakeFd, const std::atomic<bool>& stop);
  // Joins the thread: the caller has set the stop flag or seen finished().
  ~SessionRunner();
  SessionRunner(const SessionRunner&) = delete;
  SessionRunner& operator=(const SessionRunner&) = delete;

  bool finished() const { return finished_.load(std::memory_order_acquire); }
  // The session has ended, or its client hung up and the session is about to notice.
  bool Leaving() const;

 private:
  void Run();

  std::unique_ptr<Session> session_;
  RequestLog& log_;
  int wakeFd_;
  const std::atomic<bool>& stop_;
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace orvix::recorder
