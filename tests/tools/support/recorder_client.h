#pragma once
// A small client for the simulator's tests: sends the viewer's own requests and reads whole
// messages back, every wait bounded.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wire/packet_header.h"
#include "wire/requests.h"

namespace orvix::test {

struct Message {
  PacketHeader header;
  std::vector<uint8_t> body;
  uint16_t id() const { return header.messageId; }
};

class RecorderClient {
 public:
  RecorderClient() = default;
  ~RecorderClient();
  RecorderClient(const RecorderClient&) = delete;
  RecorderClient& operator=(const RecorderClient&) = delete;

  bool Connect(uint16_t port);
  void Close();
  bool Send(const Request& r) { return SendBytes(r.data(), r.size); }
  bool SendBytes(const uint8_t* bytes, size_t length);

  // The next whole message, or nothing when none came within `timeout` or the peer closed
  // (closed() tells which). A body announced above `maxBody` is not read: the header alone
  // comes back.
  std::optional<Message> Read(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000),
                              size_t maxBody = 4 << 20);
  // Reads until a message with `id` arrives; the ones before it are dropped.
  std::optional<Message> ReadUntil(uint16_t id, std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
  // Raw bytes as they come (for the garbage fault).
  std::vector<uint8_t> ReadRaw(size_t count, std::chrono::milliseconds timeout);

  bool closed() const { return closed_; }

  // Login, time info, device info: true when the login was acknowledged.
  bool LogIn(const std::string& user = "admin", const std::string& password = "1234");

 private:
  bool Fill(size_t needed, std::chrono::steady_clock::time_point deadline);

  int fd_ = -1;
  bool closed_ = false;
  std::vector<uint8_t> buffer_;
};

// The u16 at body offset 0 of an ACK, NAK or RSP_ERROR.
uint16_t FirstWord(const Message& m);

}  // namespace orvix::test
