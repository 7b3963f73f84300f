#include "media/decode_thread.h"

#include "media/media_record.h"

namespace orvix {

DecodeThread::DecodeThread(RecordQueue& records, DecodeEvent& event)
    : queue_(records), event_(event), buffer_(new uint8_t[kRecordBufferSize]) {}

DecodeThread::~DecodeThread() { Stop(); }

void DecodeThread::Start() {
  Stop();
  runFlag_ = 1;
  thread_ = std::thread([this] { Run(); });
}

void DecodeThread::Stop() {
  runFlag_ = 0;
  event_.Set();
  if (thread_.joinable()) thread_.join();
}

void DecodeThread::Run() {
  while (runFlag_.load() == 1) {
    uint32_t length = 0;
    if (queue_.Pop(buffer_.get(), kRecordBufferSize, length)) {
      HandleRecord(buffer_.get(), length);
      continue;
    }
    event_.WaitFor(kWaitSlice);
  }
}

void DecodeThread::HandleRecord(const uint8_t* record, uint32_t length) {
  MediaRecordHeader header;
  records_.fetch_add(1, std::memory_order_relaxed);
  bytes_.fetch_add(length, std::memory_order_relaxed);
  if (ReadMediaRecordHeader(record, length, header) && (header.sampleFlags & SAMPLE_SYNC_POINT)) {
    keyFrames_.fetch_add(1, std::memory_order_relaxed);
  }
}

}  // namespace orvix
