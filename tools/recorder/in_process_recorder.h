#pragma once
// The simulator's server running on its own thread inside another program (tests, benchmarks,
// the soak run), stopped and joined when the object goes.

#include <thread>

#include "tools/recorder/options.h"
#include "tools/recorder/request_log.h"
#include "tools/recorder/server.h"

namespace orvix::recorder {

class InProcessRecorder {
 public:
  explicit InProcessRecorder(const RecorderOptions& options)
      : options_(options), log_(options_.quiet, options_.logFile), server_(options_, log_) {
    listening_ = server_.Listen();
    if (listening_) thread_ = std::thread([this] { server_.Run(); });
  }
  ~InProcessRecorder() {
    server_.Stop();
    if (thread_.joinable()) thread_.join();
  }
  InProcessRecorder(const InProcessRecorder&) = delete;
  InProcessRecorder& operator=(const InProcessRecorder&) = delete;

  bool listening() const { return listening_; }
  uint16_t port() const { return server_.port(); }
  const Recording& recording() const { return server_.recording(); }
  const RecorderWallClock& clock() const { return server_.clock(); }
  const MotionEventScript& events() const { return server_.events(); }

 private:
  RecorderOptions options_;
  RequestLog log_;
  Server server_;
  bool listening_ = false;
  std::thread thread_;
};

}  // namespace orvix::recorder
