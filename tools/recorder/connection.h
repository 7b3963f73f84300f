#pragma once
// The sending side of one client connection. Every message leaves whole and in order; a
// send waits for the socket in bounded steps so that a stop request is seen even when the
// client has stopped reading. The fault modes that change how bytes leave (one byte per
// write, a stall that sends nothing more) live here because they apply to every message.

#include <atomic>
#include <chrono>
#include <optional>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace orvix::recorder {

class Connection {
 public:
  Connection(int fd, const std::atomic<bool>& stop) : fd_(fd), stop_(stop) {}
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int fd() const { return fd_; }
  bool broken() const { return broken_; }

  void SetDribble(bool on) { dribble_ = on; }
  // Told each time a send finds the socket full and has to wait for the client to read.
  void SetWaitNote(std::function<void()> note) { waitNote_ = std::move(note); }
  // From now on nothing is sent; the connection stays open. A stall with an end lasts until
  // then and sending goes on afterwards.
  void Stall(std::optional<std::chrono::steady_clock::time_point> until = std::nullopt) {
    stalled_ = true;
    stallEnd_ = until;
  }
  bool stalled() const {
    if (stalled_ && stallEnd_ && std::chrono::steady_clock::now() >= *stallEnd_) {
      stalled_ = false;
      stallEnd_.reset();
    }
    return stalled_;
  }
  std::optional<std::chrono::steady_clock::time_point> stallEnd() const { return stalled() ? stallEnd_ : std::nullopt; }

  // Header (both marks 1, headerLength 20) and body. False when the connection broke.
  bool SendMessage(uint16_t messageId, const uint8_t* body, size_t length);
  bool SendMessage(uint16_t messageId, const std::vector<uint8_t>& body) {
    return SendMessage(messageId, body.data(), body.size());
  }
  // A header whose bodyLength is `announced`, with no body behind it.
  bool SendHeaderOnly(uint16_t messageId, uint32_t announced);
  bool SendRaw(const uint8_t* bytes, size_t length);

  uint64_t bytesSent() const { return bytesSent_; }

 private:
  bool WaitWritable();

  int fd_;
  const std::atomic<bool>& stop_;
  bool dribble_ = false;
  std::function<void()> waitNote_;
  mutable bool stalled_ = false;
  mutable std::optional<std::chrono::steady_clock::time_point> stallEnd_;
  bool broken_ = false;
  uint64_t bytesSent_ = 0;
  std::vector<uint8_t> scratch_;
};

}  // namespace orvix::recorder
