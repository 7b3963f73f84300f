#pragma once
// The listening socket and the one loop that serves clients one after another. A client
// that connects while another is served is told "connection full" (RSP_ERROR 4) and closed.
// Stop() may be called from another thread or a signal handler: it sets the stop flag and
// writes one byte to a pipe the loop waits on.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "tools/recorder/options.h"
#include "tools/recorder/recorder_time.h"
#include "tools/recorder/recording.h"
#include "tools/recorder/request_log.h"

namespace orvix::recorder {

class Session;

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

  // Serves until Stop(). Returns 0.
  int Run();
  // Async-signal-safe.
  void Stop();

 private:
  void AcceptClient();
  void CloseSession();

  const RecorderOptions& options_;
  RequestLog& log_;
  RecorderWallClock clock_;
  Recording recording_;
  std::atomic<bool> stop_{false};
  int listenFd_ = -1;
  int wakePipe_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::string error_;
  std::unique_ptr<Session> session_;
  uint64_t connectionsServed_ = 0;  // the server's loop only
};

}  // namespace orvix::recorder
