#pragma once
// The listening socket and the loop that accepts clients: up to --max-clients at once, each
// served on a thread of its own (SessionRunner). A client that connects while that many are
// served is told "connection full" (RSP_ERROR 4) at once, before it logs in, and closed; the
// clients served see nothing of it. A client that leaves frees its place.
// Stop() may be called from another thread or a signal handler: it sets the stop flag and
// writes one byte to a pipe that the accepting loop and every client's thread wait on.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/recorder/motion_events.h"
#include "tools/recorder/options.h"
#include "tools/recorder/recorder_time.h"
#include "tools/recorder/recording.h"
#include "tools/recorder/request_log.h"

namespace orvix::recorder {

class SessionRunner;

class Server {
 public:
  Server(const RecorderOptions& options, RequestLog& log);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and listens; false with `error()` set.
  bool Listen();
  uint16_t port() const { return port_; }
  const std::string& error() const { return error_; }
  const Recording& recording() const { return recording_; }
  const RecorderWallClock& clock() const { return clock_; }
  const MotionEventScript& events() const { return events_; }

  // Serves until Stop(). Returns 0.
  int Run();
  // Async-signal-safe.
  void Stop();

 private:
  void AcceptClient();
  // Joins the threads of the clients that have left.
  void ReapFinished();
  size_t ClientsStaying() const;
  void StopClients();

  const RecorderOptions& options_;
  RequestLog& log_;
  RecorderWallClock clock_;
  Recording recording_;
  MotionEventScript events_;
  std::atomic<bool> stop_{false};
  int listenFd_ = -1;
  int wakePipe_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::string error_;
  // The server's loop only.
  std::vector<std::unique_ptr<SessionRunner>> clients_;
  uint64_t connectionsServed_ = 0;
};

}  // namespace orvix::recorder
