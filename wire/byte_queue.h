#pragma once
// ByteQueue: the ring of raw bytes received from the recorder.
//
// One producer, one consumer: the receive thread appends what each socket read returned and
// takes exactly a header or a whole body; tests feed it from other threads. Append, Take and Flush each hold the
// lock for their whole run (one or two block copies) and never allocate. Open runs before the
// receive thread starts and Close after it has ended, so the storage never disappears under a
// running Take; the open flag is still atomic because Append checks it without the lock.
// At most capacity - 1 bytes are held, so a full ring never reads as empty.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace orvix {

class ByteQueue {
 public:
  static constexpr uint32_t kCapacity = 2097152;
  static constexpr uint32_t kMaxHeld = kCapacity - 1;

  ByteQueue() = default;
  ByteQueue(const ByteQueue&) = delete;
  ByteQueue& operator=(const ByteQueue&) = delete;

  // Allocates the storage and empties the queue. Returns false (and stays closed) when the
  // storage cannot be had.
  bool Open();

  // Frees the storage; every later operation fails until the next Open.
  void Close();

  // Stores the n bytes at `source` whole, or nothing. `n` is a socket read's count, so the
  // read's error value -1 is refused here. Fails when closed or when fewer than n + 1 bytes
  // are free. A zero-length append succeeds and changes nothing.
  bool Append(const uint8_t* source, long n);

  // Moves exactly n bytes into `destination` (which holds `destinationSize` bytes), or
  // nothing. Fails when closed, empty, holding fewer than n bytes, or n > destinationSize.
  bool Take(uint8_t* destination, size_t destinationSize, uint32_t n);

  // Discards everything held.
  void Flush();

  bool IsOpen() const { return open_.load(std::memory_order_acquire); }
  uint32_t Held() const;
  // The most one Append can store now: 0 when closed.
  uint32_t FreeSpace() const;
  uint32_t Capacity() const;

 private:
  uint32_t HeldLocked() const;

  mutable std::mutex lock_;
  std::atomic<bool> open_{false};
  uint32_t capacity_ = 0;
  uint32_t readIndex_ = 0;
  uint32_t writeIndex_ = 0;
  std::unique_ptr<uint8_t[]> storage_;
};

}  // namespace orvix
