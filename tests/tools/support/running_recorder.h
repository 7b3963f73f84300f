#pragma once
// The simulator's server running on its own thread on a loopback port chosen by the system,
// stopped and joined when the object goes.

#include <cstdlib>
#include <memory>
#include <thread>

#include "tools/recorder/options.h"
#include "tools/recorder/request_log.h"
#include "tools/recorder/server.h"

namespace orvix::test {

// Options for tests: loopback, a free port, quiet, short groups of pictures.
inline recorder::RecorderOptions TestOptions() {
  recorder::RecorderOptions o;
  o.port = 0;
  o.bindAddress = "127.0.0.1";
  o.quiet = getenv("RECORDER_VERBOSE") == nullptr;
  o.gopFrames = 10;
  return o;
}

class RunningRecorder {
 public:
  explicit RunningRecorder(const recorder::RecorderOptions& options)
      : options_(options), log_(options_.quiet, options_.logFile), server_(options_, log_) {
    listening_ = server_.Listen();
    if (listening_) thread_ = std::thread([this] { server_.Run(); });
  }
  ~RunningRecorder() {
    server_.Stop();
    if (thread_.joinable()) thread_.join();
  }

  bool listening() const { return listening_; }
  uint16_t port() const { return server_.port(); }
  const recorder::Recording& recording() const { return server_.recording(); }

 private:
  recorder::RecorderOptions options_;
  recorder::RequestLog log_;
  recorder::Server server_;
  bool listening_ = false;
  std::thread thread_;
};

}  // namespace orvix::test
