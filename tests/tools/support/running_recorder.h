#pragma once
// The simulator for tests: in-process on a loopback port chosen by the system, quiet, with
// short groups of pictures.

#include <cstdlib>

#include "tools/recorder/in_process_recorder.h"
#include "tools/recorder/options.h"

namespace orvix::test {

inline recorder::RecorderOptions TestOptions() {
  recorder::RecorderOptions o;
  o.port = 0;
  o.bindAddress = "127.0.0.1";
  o.quiet = getenv("RECORDER_VERBOSE") == nullptr;
  o.gopFrames = 10;
  return o;
}

using RunningRecorder = recorder::InProcessRecorder;

}  // namespace orvix::test
