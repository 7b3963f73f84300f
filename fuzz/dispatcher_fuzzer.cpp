// Feeds arbitrary bytes from a recorder to the dispatcher, in pieces whose sizes come from
// the input too, and steps it as the receive thread does. Every response handler, the
// framing checks, the media and stream-info records, the parameter sets and the clock's
// set-up are reached from here.
//
// The requests the dispatcher sends and the events it raises are counted, not kept, so one
// input allocates nothing that outlives it and the leak check stays cheap.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "link/dispatcher.h"

namespace {

// As large as the decode thread's record buffer.
constexpr size_t kPoppedSize = 1048576;

struct CountingSender : orvix::RequestSender {
  bool Send(const orvix::Request&) override { return ++sent, true; }
  uint64_t sent = 0;
};

struct CountingEvents : orvix::LinkEventSink {
  void Report(const orvix::LinkEvent&) override { ++raised; }
  uint64_t raised = 0;
};

struct Link {
  orvix::ByteQueue bytes;
  orvix::RecordQueue records;
  orvix::AutoResetEvent recordsReady;
  orvix::ParameterSets parameterSets;
  orvix::RecorderClock clock;
  orvix::StreamState state;
  CountingSender sender;
  CountingEvents events;
  std::unique_ptr<orvix::Dispatcher> dispatcher;
  std::unique_ptr<uint8_t[]> popped = std::make_unique<uint8_t[]>(kPoppedSize);
  Link() { bytes.Open(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One link for the whole run (its buffers are megabytes), returned to the state of a fresh
  // connection before every input.
  static Link f;
  f.bytes.Flush();
  f.records.Clear();
  f.state.channelCount = 0;
  f.state.frameTicks = orvix::kFrameTicksNtsc;
  f.parameterSets.BeginConnection();
  // A fresh dispatcher: what one input leaves behind (a pending body, the wait for a key
  // frame) must not steer the next.
  f.dispatcher = std::make_unique<orvix::Dispatcher>(orvix::Dispatcher::Parts{
      f.bytes, f.records, f.recordsReady, f.parameterSets, f.clock, f.state, f.sender, f.events});
  size_t at = 0;
  while (at < size) {
    const size_t piece = 1 + data[at] % 251;
    ++at;
    const size_t n = piece < size - at ? piece : size - at;
    f.bytes.Append(data + at, static_cast<long>(n));
    at += n;
    for (int idle = 0, steps = 0; idle < 2 && steps < 10000; ++steps) idle = f.dispatcher->Step() ? 0 : idle + 1;
    // Drained as the decode thread drains it, record by record: clearing all 900 slots after
    // every piece cost more than the dispatcher's own work.
    uint32_t length = 0;
    while (!f.records.IsEmpty()) f.records.Pop(f.popped.get(), kPoppedSize, length);
  }
  return 0;
}
