#pragma once
// Cuts the recorder's byte stream into messages: a 20-byte header, then the body it announces,
// both taken whole out of the byte queue. A header without both marks means the stream lost
// its place: everything received is dropped and framing starts again with the next bytes. A
// body that could never be taken (larger than the body buffer or the whole byte queue) would
// stall the link for good, so it ends the framing. Each call does at most one unit of work.
//
// Receive thread only; BeginConnection and EndConnection run while it is stopped.

#include <cstdint>
#include <memory>

#include "wire/byte_queue.h"
#include "wire/packet_header.h"

namespace orvix {

struct FramedMessage {
  PacketHeader header{};
  const uint8_t* body = nullptr;  // valid until the next call
  uint32_t length = 0;
};

enum class FrameStep {
  kWaiting,    // not enough bytes yet
  kHeader,     // a header was taken; its body follows
  kMessage,    // a whole message is ready
  kDiscarded,  // bytes were dropped: a header without marks, or an empty media message
  kLost,       // a body that can never be taken: the connection cannot be framed any more
};

class MessageFramer {
 public:
  static constexpr size_t kBodyBufferSize = 1048576;

  explicit MessageFramer(ByteQueue& bytes);

  // A new connection: no body pending, the pending header zeroed.
  void BeginConnection();
  // One unit of work.
  FrameStep Next(FramedMessage& out);

  bool BodyPending() const { return bodyPending_; }

  // The number of body bytes a message's handler takes (fixed for some messages, whatever
  // the header says).
  static uint64_t BodyBytesFor(const PacketHeader& h);

 private:
  ByteQueue& bytes_;
  PacketHeader pendingHeader_{};
  bool bodyPending_ = false;
  uint8_t headerBuffer_[kPacketHeaderSize] = {};
  std::unique_ptr<uint8_t[]> body_;
};

}  // namespace orvix
