#pragma once
// The decode thread: drains the record queue whenever "DECODEEVENT" wakes it. This body
// counts what arrives (records, key frames, bytes); decoding and drawing build on it.
//
// Its one wait is on the event, bounded, so it notices a stop within that bound even if a
// wake-up was missed; it stops within one record when told to, rather than draining the
// queue. Only this thread pops the record queue.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "link/decode_event.h"
#include "link/decode_worker.h"
#include "link/record_queue.h"

namespace orvix {

class DecodeThread : public DecodeWorker {
 public:
  static constexpr size_t kRecordBufferSize = 1048576;
  static constexpr std::chrono::milliseconds kWaitSlice{100};

  DecodeThread(RecordQueue& records, DecodeEvent& event);
  ~DecodeThread() override;

  void Start() override;
  void Stop() override;
  bool IsRunning() const override { return thread_.joinable(); }

  struct Counts {
    uint64_t records = 0;
    uint64_t keyFrames = 0;
    uint64_t bytes = 0;
  };
  Counts Totals() const { return {records_.load(), keyFrames_.load(), bytes_.load()}; }

 protected:
  // One whole media record, on the decode thread.
  virtual void HandleRecord(const uint8_t* record, uint32_t length);

 private:
  void Run();

  RecordQueue& queue_;
  DecodeEvent& event_;
  std::unique_ptr<uint8_t[]> buffer_;
  std::atomic<uint32_t> runFlag_{0};
  std::thread thread_;
  std::atomic<uint64_t> records_{0}, keyFrames_{0}, bytes_{0};
};

}  // namespace orvix
