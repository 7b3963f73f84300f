/*
 * Talks to the simulator over one loopback TCP connection. Connect opens it, and Send and
 * SendBytes write whole requests. All reads draw from a single byte buffer that Fill tops up
 * before a deadline. Read cuts a header and its body off the front of the buffer; ReadUntil and
 * LogIn are built on Read, and ReadRaw takes bytes without framing. Bytes left over stay buffered
 * for the next call, and Close or the destructor releases the socket.
 */
#include "tests/tools/support/recorder_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "wire/byte_order.h"
#include "wire/message_ids.h"

namespace orvix::test {

RecorderClient::~RecorderClient() { Close(); }

// fd_ is kept even when connect fails, so Close still releases that socket.
bool RecorderClient::Connect(uint16_t port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

void RecorderClient::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// send may write only part of the bytes, so the loop runs until all are out. MSG_NOSIGNAL turns a
// closed peer into an error return instead of a SIGPIPE.
bool RecorderClient::SendBytes(const uint8_t* bytes, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t n = ::send(fd_, bytes + done, length - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A poll that times out or fails loops back and recomputes the time left, so only the deadline
// ends the wait. recv returning 0 or an error marks the peer closed.
bool RecorderClient::Fill(size_t needed, std::chrono::steady_clock::time_point deadline) {
  while (buffer_.size() < needed) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    uint8_t chunk[65536];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) {
      closed_ = true;
      return false;
    }
    buffer_.insert(buffer_.end(), chunk, chunk + n);
  }
  return true;
}

std::optional<Message> RecorderClient::Read(std::chrono::milliseconds timeout, size_t maxBody) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  if (!Fill(kPacketHeaderSize, deadline)) return std::nullopt;
  Message m;
  m.header = ReadPacketHeader(buffer_.data());
  // With bodyLength 5 MiB and maxBody 4 MiB, body is 0, so only the header is taken off the
  // buffer.
  const size_t body = m.header.bodyLength > maxBody ? 0 : m.header.bodyLength;
  if (!Fill(kPacketHeaderSize + body, deadline)) return std::nullopt;
  m.body.assign(buffer_.begin() + kPacketHeaderSize, buffer_.begin() + static_cast<std::ptrdiff_t>(kPacketHeaderSize + body));
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(kPacketHeaderSize + body));
  return m;
}

// Each Read gets only the time still left, so the whole search stays within timeout. Any failed
// Read ends it.
std::optional<Message> RecorderClient::ReadUntil(uint16_t id, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    auto m = Read(left);
    if (!m) return std::nullopt;
    if (m->id() == id) return m;
  }
}

// Returns whatever arrived by the deadline, which may be fewer than count bytes.
std::vector<uint8_t> RecorderClient::ReadRaw(size_t count, std::chrono::milliseconds timeout) {
  Fill(count, std::chrono::steady_clock::now() + timeout);
  const size_t n = std::min(count, buffer_.size());
  std::vector<uint8_t> out(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(n));
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(n));
  return out;
}

// The login counts only when an ACK comes back whose first word names REQ_LOGIN. The device-info
// exchange then waits for RSP_RECORD_RANGE.
bool RecorderClient::LogIn(const std::string& user, const std::string& password) {
  if (!Send(BuildLoginRequest(user, password))) return false;
  auto ack = Read();
  if (!ack || ack->id() != ACK || FirstWord(*ack) != REQ_LOGIN) return false;
  return Send(BuildEmptyRequest(REQ_TIME_INFO)) && ReadUntil(RSP_TIME_INFO) &&
         Send(BuildEmptyRequest(REQ_DEVICE_INFO)) && ReadUntil(RSP_RECORD_RANGE);
}

// A body shorter than two bytes yields 0xFFFF.
uint16_t FirstWord(const Message& m) { return m.body.size() >= 2 ? ReadU16LE(m.body.data()) : 0xFFFF; }

}  // namespace orvix::test
