/*
 * Sends the bytes of one client connection with non-blocking writes and waits in bounded polls
 * whenever the socket is full. Any failure marks the connection broken, and every later send then
 * returns false at once. A message is assembled in a reused scratch buffer, header first and body
 * after it, and leaves through one SendRaw call.
 */
#include "tools/recorder/connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "wire/packet_header.h"

namespace orvix::recorder {

Connection::~Connection() {
  if (fd_ >= 0) ::close(fd_);
}

bool Connection::WaitWritable() {
  // A client that takes nothing for this long is gone; the server must not hang on it.
  constexpr auto kGiveUpAfter = std::chrono::seconds(10);
  const auto deadline = std::chrono::steady_clock::now() + kGiveUpAfter;
  while (!stop_.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd_, POLLOUT, 0};
    // Polls in 100 ms steps, so a stop request or the 10 s deadline is seen even when the client
    // never reads; an error or invalid descriptor counts as failure.
    const int r = ::poll(&p, 1, 100);
    if (r > 0) return (p.revents & (POLLERR | POLLNVAL)) == 0;
    if (r < 0 && errno != EINTR) return false;
  }
  return false;
}

bool Connection::SendRaw(const uint8_t* bytes, size_t length) {
  if (broken_) return false;
  // While stalled, bytes are dropped but reported as sent, so callers carry on as if the client
  // had them.
  if (stalled()) return true;
  size_t done = 0;
  while (done < length) {
    // Dribble mode hands the socket one byte per send call.
    const size_t chunk = dribble_ ? 1 : length - done;
    const ssize_t n = ::send(fd_, bytes + done, chunk, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<size_t>(n);
      bytesSent_ += static_cast<uint64_t>(n);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      // The wait note is told only for a full socket; an interrupted send retries through the same
      // wait.
      if (errno != EINTR && waitNote_) waitNote_();
      if (WaitWritable()) continue;
    }
    // A send of zero bytes, any other error, or a wait that gives up all land here for good.
    broken_ = true;
    return false;
  }
  return true;
}

bool Connection::SendMessage(uint16_t messageId, const uint8_t* body, size_t length) {
  scratch_.resize(kPacketHeaderSize + length);
  WritePacketHeader(MakeHeader(messageId, static_cast<uint32_t>(length)), scratch_.data());
  if (length > 0) std::memcpy(scratch_.data() + kPacketHeaderSize, body, length);
  return SendRaw(scratch_.data(), scratch_.size());
}

bool Connection::SendHeaderOnly(uint16_t messageId, uint32_t announced) {
  uint8_t header[kPacketHeaderSize];
  WritePacketHeader(MakeHeader(messageId, announced), header);
  return SendRaw(header, sizeof header);
}

}  // namespace orvix::recorder
