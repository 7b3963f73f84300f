/*
 * Collects received bytes in one buffer and cuts them into requests. ReadFrom drains the
 * non-blocking socket through Append, and Next takes one header plus body at a time by moving
 * start_ forward. Consumed bytes are discarded only when more arrive.
 */
#include "tools/recorder/request_reader.h"

#include <sys/socket.h>

#include <cerrno>

namespace orvix::recorder {

void RequestReader::Append(const uint8_t* bytes, size_t length) {
  // Dropping the consumed prefix here keeps the buffer from growing with every request ever
  // received.
  if (start_ > 0) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  buffer_.insert(buffer_.end(), bytes, bytes + length);
}

bool RequestReader::ReadFrom(int fd) {
  uint8_t chunk[4096];
  for (;;) {
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n > 0) {
      Append(chunk, static_cast<size_t>(n));
      // Never hold more than one largest request plus one read: the caller drains
      // requests between reads.
      if (buffer_.size() - start_ > kPacketHeaderSize + kMaxRequestBody) return true;
      continue;
    }
    if (n == 0) return false;
    // Nothing left to read for now, or an interrupted call, still counts as open.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  }
}

RequestReader::Result RequestReader::Next(ReceivedRequest& out) {
  const size_t available = buffer_.size() - start_;
  if (available < kPacketHeaderSize) return Result::kNeedMore;
  const PacketHeader h = ReadPacketHeader(buffer_.data() + start_);
  if (!HasValidMarks(h)) return Result::kBadMarks;
  // Checked before waiting for the body, so a huge announced length is refused without buffering
  // it.
  if (h.bodyLength > kMaxRequestBody) return Result::kBodyTooLarge;
  if (available < kPacketHeaderSize + h.bodyLength) return Result::kNeedMore;
  out.header = h;
  const uint8_t* body = buffer_.data() + start_ + kPacketHeaderSize;
  out.body.assign(body, body + h.bodyLength);
  start_ += kPacketHeaderSize + h.bodyLength;
  return Result::kRequest;
}

}  // namespace orvix::recorder
