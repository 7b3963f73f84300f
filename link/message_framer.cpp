#include "link/message_framer.h"

#include <algorithm>

#include "link/link_log.h"
#include "wire/message_ids.h"
#include "wire/response_bodies.h"

namespace orvix {
namespace {

bool IsMedia(uint16_t id) { return id == RSP_LIVE_MEDIA || id == RSP_PLAY_MEDIA; }

// Every body is taken whole through the body buffer (the error and time-info areas keep their
// first 40 and 32 bytes of it), and a body must fit in the byte queue to be taken.
constexpr uint64_t kLargestBody = std::min<uint64_t>(MessageFramer::kBodyBufferSize, ByteQueue::kMaxHeld);

}  // namespace

MessageFramer::MessageFramer(ByteQueue& bytes) : bytes_(bytes), body_(new uint8_t[kBodyBufferSize]) {}

void MessageFramer::BeginConnection() {
  bodyPending_ = false;
  pendingHeader_ = PacketHeader{0, 0, 0, 0, 0, 0, 0};
}

uint64_t MessageFramer::BodyBytesFor(const PacketHeader& h) {
  switch (h.messageId) {
    case RSP_DEVICE_INFO: return kDeviceInfoBodySize;  // whatever bodyLength says
    case RSP_RECORD_RANGE: return kRecordRangeBodySize;
    case RSP_SEARCH_RESULT: return kSearchResultBodySize;
    default: return h.bodyLength;
  }
}

FrameStep MessageFramer::Next(FramedMessage& out) {
  if (bodyPending_) {
    const PacketHeader h = pendingHeader_;
    const uint64_t n = BodyBytesFor(h);
    if (n > kLargestBody) {
      bodyPending_ = false;
      bytes_.Flush();
      qCWarning(lcLink) << "message" << h.messageId << "announces a body of" << n
                        << "bytes, more than can ever be taken; the link is reset";
      return FrameStep::kLost;
    }
    const uint32_t count = static_cast<uint32_t>(n);
    if (count > 0 && !bytes_.Take(body_.get(), kBodyBufferSize, count)) return FrameStep::kWaiting;
    bodyPending_ = false;
    out = {h, body_.get(), count};
    return FrameStep::kMessage;
  }

  if (!bytes_.Take(headerBuffer_, sizeof headerBuffer_, kPacketHeaderSize)) return FrameStep::kWaiting;
  const PacketHeader h = ReadPacketHeader(headerBuffer_);
  if (!HasValidMarks(h)) {
    bodyPending_ = false;
    qCInfo(lcLink) << "bytes without a message header dropped:" << bytes_.Held() + kPacketHeaderSize;
    bytes_.Flush();
    return FrameStep::kDiscarded;
  }
  if (IsMedia(h.messageId) && h.bodyLength == 0) return FrameStep::kDiscarded;
  // Every message waits for its whole body, so a header that arrives before its body is
  // never lost; a message the client does not know has its body skipped the same way.
  pendingHeader_ = h;
  bodyPending_ = BodyBytesFor(h) > 0;
  if (!bodyPending_) {
    out = {h, body_.get(), 0};
    return FrameStep::kMessage;
  }
  return FrameStep::kHeader;
}

}  // namespace orvix
