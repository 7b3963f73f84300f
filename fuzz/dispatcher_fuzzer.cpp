// Feeds arbitrary bytes from a recorder to the dispatcher, in pieces whose sizes come from
// the input too, and steps it as the receive thread does. Every response handler, the
// framing checks, the media and stream-info records, the parameter sets and the clock's
// set-up are reached from here.

#include <cstddef>
#include <cstdint>

#include "tests/support/link_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One fixture for the whole run (its buffers are megabytes), returned to the state of a
  // fresh connection before every input.
  static orvix::test::DispatcherFixture f;
  f.bytes.Flush();
  f.view.ClearRecords();
  f.records.Clear();
  f.state.Initialise();
  f.parameterSets.BeginConnection();
  f.dispatcher.BeginConnection();
  orvix::Dispatcher::waitForSyncPoint = false;
  size_t at = 0;
  while (at < size) {
    const size_t piece = 1 + data[at] % 251;
    ++at;
    const size_t n = piece < size - at ? piece : size - at;
    f.bytes.Append(data + at, static_cast<long>(n));
    at += n;
    for (int idle = 0, steps = 0; idle < 2 && steps < 10000; ++steps) idle = f.dispatcher.Step() ? 0 : idle + 1;
    f.records.Clear();  // the decode thread would drain it; keep each run small
  }
  return 0;
}
