#pragma once
// The H.264 parameter sets of the current connection, taken once from the first stream-info
// record after the connection is set up and put in front of every key frame by the decode
// thread. Later stream-info records never change them: every group and every playback of
// one connection uses the same parameter sets.
//
// The receive thread loads them; the decode thread reads them when it handles a key frame.
// A key frame is only queued after the stream-info record before it was handled, and the
// record queue orders the two threads, so the buffer itself needs no lock.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "wire/stream_info_record.h"

namespace orvix {

class ParameterSets {
 public:
  static constexpr size_t kCapacity = 96;

  // Connection set-up: the next stream-info record's parameter sets are taken.
  void BeginConnection() { pending_.store(true, std::memory_order_relaxed); }
  // Disconnection: nothing more is taken until the next set-up.
  void EndConnection() { pending_.store(false, std::memory_order_relaxed); }
  bool IsPending() const { return pending_.load(std::memory_order_relaxed); }

  // Runs after every stream-info message and acts once per connection.
  // A set-up record shorter than a record header, one that reaches past the stream-info
  // copy, or parameter sets that need more than 96 bytes leave no parameter sets (length 0),
  // so the decoder relies on sets carried in the stream itself.
  void Load(const StreamInfoCopy& copy);

  uint32_t Length() const { return length_.load(std::memory_order_relaxed); }
  const uint8_t* Data() const { return buffer_.data(); }

 private:
  std::atomic<bool> pending_{false};
  std::atomic<uint32_t> length_{0};
  std::array<uint8_t, kCapacity> buffer_{};
};

}  // namespace orvix
