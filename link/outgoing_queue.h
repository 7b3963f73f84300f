#pragma once
// The requests waiting for the socket: whole requests appended in the order they were sent,
// written out front first as far as the socket takes them, so every request reaches the wire
// whole, in order and never interleaved with another. A request is never dropped half-written
// while the link lives.
//
// Not locked itself: the socket holds its own lock around every use. It remembers since when
// it has been waiting without the socket taking a byte, so a recorder that stops reading is
// found out.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvix {

class OutgoingQueue {
 public:
  using Clock = std::chrono::steady_clock;
  // More than this waiting means the recorder has long stopped reading: requests are a few
  // dozen bytes and at most a few a second.
  static constexpr size_t kMaxWaiting = 1 << 20;

  // Appends one whole request; false (nothing kept) when it would pass kMaxWaiting.
  bool Append(const uint8_t* data, size_t n, Clock::time_point now);

  // Hands the waiting bytes to `write(data, n)`, which returns how many it took (0 when the
  // socket takes nothing now, negative on an error), until all are written or the writer
  // stops. Returns the writer's error, or 0.
  template <typename Write>
  long Drain(Write&& write, Clock::time_point now) {
    while (sent_ < bytes_.size()) {
      const long taken = write(bytes_.data() + sent_, bytes_.size() - sent_);
      if (taken < 0) return taken;
      if (taken == 0) break;
      sent_ += static_cast<size_t>(taken);
      waitingSince_ = now;
    }
    if (sent_ == bytes_.size()) Clear();
    return 0;
  }

  bool IsEmpty() const { return sent_ == bytes_.size(); }
  size_t Waiting() const { return bytes_.size() - sent_; }
  // How long the oldest waiting byte has waited without the socket taking any; zero when empty.
  Clock::duration StalledFor(Clock::time_point now) const;
  void Clear();

 private:
  std::vector<uint8_t> bytes_;
  size_t sent_ = 0;
  Clock::time_point waitingSince_{};
};

}  // namespace orvix
