#pragma once
// Frames the client's requests out of the bytes received. Memory stays bounded: a request
// announcing a body above kMaxRequestBody is refused as a framing error, and at most one
// request's worth plus one read is buffered.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "wire/packet_header.h"

namespace orvix::recorder {

inline constexpr size_t kMaxRequestBody = 4096;

struct ReceivedRequest {
  PacketHeader header;
  std::vector<uint8_t> body;
};

class RequestReader {
 public:
  enum class Result { kNeedMore, kRequest, kBadMarks, kBodyTooLarge };

  // Reads what the socket holds without waiting. False when the peer closed or failed.
  bool ReadFrom(int fd);
  // Appends bytes (for tests and for ReadFrom).
  void Append(const uint8_t* bytes, size_t length);
  Result Next(ReceivedRequest& out);

 private:
  std::vector<uint8_t> buffer_;
  size_t start_ = 0;
};

}  // namespace orvix::recorder
