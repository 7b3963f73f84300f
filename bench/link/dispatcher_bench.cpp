// Dispatcher throughput: media messages appended to the byte queue as the socket handler
// does, framed, checked and queued whole by the dispatch step. Beside it, memcpy of the same
// bytes, measured in the same run. Bytes/s in both rows count the media messages' bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "wire/message_ids.h"
#include "wire/media_record.h"
#include "link/recorder_socket.h"
#include "tests/support/link_fixture.h"

namespace {

using namespace orvix;

std::vector<uint8_t> MediaStream(size_t recordBytes, int count) {
  std::vector<uint8_t> unit(recordBytes - 28, 0x41), payload, record, stream;
  unit[0] = 0x41;
  AppendLengthPrefixedUnit(payload, unit.data(), unit.size());
  WriteMediaRecord({kStreamTypeVideo, 0, SAMPLE_SYNC_POINT, 0, true}, payload.data(), payload.size(), record);
  for (int i = 0; i < count; ++i) {
    const auto m = test::Message(RSP_LIVE_MEDIA, record);
    stream.insert(stream.end(), m.begin(), m.end());
  }
  return stream;
}

constexpr int kRecordsPerBatch = 64;

void BM_DispatcherFramesMedia(benchmark::State& state) {
  const auto stream = MediaStream(static_cast<size_t>(state.range(0)), kRecordsPerBatch);
  test::DispatcherFixture f;
  std::vector<uint8_t> popped(1048576);
  for (auto _ : state) {
    // The receive thread appends what one socket read returns, at most a read chunk, and
    // frames it before it reads again.
    constexpr size_t kRead = RecorderSocket::kReadChunk;
    for (size_t at = 0; at < stream.size(); at += kRead) {
      f.bytes.Append(stream.data() + at, static_cast<long>(std::min<size_t>(kRead, stream.size() - at)));
      while (f.dispatcher.Step()) {
      }
    }
    uint32_t length;
    while (f.records.Pop(popped.data(), popped.size(), length)) {
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_DispatcherFramesMedia)->Arg(4096)->Arg(16384)->Arg(65536);

void BM_MemcpySameBytes(benchmark::State& state) {
  const auto stream = MediaStream(static_cast<size_t>(state.range(0)), kRecordsPerBatch);
  std::vector<uint8_t> target(stream.size());
  for (auto _ : state) {
    std::memcpy(target.data(), stream.data(), stream.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_MemcpySameBytes)->Arg(4096)->Arg(16384)->Arg(65536);

}  // namespace

BENCHMARK_MAIN();
