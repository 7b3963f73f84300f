/*
 * Implements the ring of received bytes behind one mutex. Open allocates the storage once and
 * rewinds both indices. Append copies in at writeIndex_ and Take copies out from readIndex_, each
 * with at most two memcpy calls split at the ring's end. Equal indices mean empty, which is why
 * one byte is always left unused.
 */
#include "wire/byte_queue.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace orvix {

bool ByteQueue::Open() {
  std::lock_guard guard(lock_);
  // Storage already held is reused and only rewound. When allocation fails, the queue stays closed
  // with capacity 0.
  if (!storage_) storage_.reset(new (std::nothrow) uint8_t[kCapacity]);
  readIndex_ = writeIndex_ = 0;
  capacity_ = storage_ ? kCapacity : 0;
  open_.store(storage_ != nullptr, std::memory_order_release);
  return storage_ != nullptr;
}

void ByteQueue::Close() {
  std::lock_guard guard(lock_);
  open_.store(false, std::memory_order_release);
  storage_.reset();
  capacity_ = 0;
  readIndex_ = writeIndex_ = 0;
}

uint32_t ByteQueue::HeldLocked() const {
  // Unsigned wrap arithmetic: with capacity 8, read index 6 and write index 2, the held count is 2
  // - 6 + 8 = 4.
  return writeIndex_ >= readIndex_ ? writeIndex_ - readIndex_ : writeIndex_ - readIndex_ + capacity_;
}

uint32_t ByteQueue::Held() const {
  std::lock_guard guard(lock_);
  return HeldLocked();
}

uint32_t ByteQueue::Capacity() const {
  std::lock_guard guard(lock_);
  return capacity_;
}

bool ByteQueue::Append(const uint8_t* source, long n) {
  if (!IsOpen()) return false;
  std::lock_guard guard(lock_);
  if (!storage_ || n < 0 || (n > 0 && source == nullptr)) return false;
  if (n == 0) return true;
  // The refusal below needs at least n + 1 free bytes, so any n that passes is below the capacity
  // and count equals n.
  const uint32_t count = static_cast<uint32_t>(std::min<long>(n, kCapacity));
  const uint32_t freeSpace = capacity_ - HeldLocked();
  if (static_cast<unsigned long>(n) >= freeSpace) return false;

  const uint32_t untilEnd = capacity_ - writeIndex_;
  // first fills up to the ring's end; the second memcpy copies the rest to the start and copies
  // nothing when the data does not wrap.
  const uint32_t first = count < untilEnd ? count : untilEnd;
  std::memcpy(storage_.get() + writeIndex_, source, first);
  std::memcpy(storage_.get(), source + first, count - first);
  writeIndex_ = (writeIndex_ + count) % capacity_;
  return true;
}

bool ByteQueue::Take(uint8_t* destination, size_t destinationSize, uint32_t n) {
  if (!IsOpen()) return false;
  std::lock_guard guard(lock_);
  if (!storage_ || n > destinationSize || (n > 0 && destination == nullptr)) return false;
  if (capacity_ == 0 || readIndex_ == writeIndex_) return false;
  if (HeldLocked() < n) return false;

  const uint32_t untilEnd = capacity_ - readIndex_;
  const uint32_t first = n < untilEnd ? n : untilEnd;
  std::memcpy(destination, storage_.get() + readIndex_, first);
  std::memcpy(destination + first, storage_.get(), n - first);
  readIndex_ = (readIndex_ + n) % capacity_;
  return true;
}

uint32_t ByteQueue::FreeSpace() const {
  if (!IsOpen()) return 0;
  std::lock_guard guard(lock_);
  if (!storage_) return 0;
  // One byte is kept back, so this is exactly the largest n that Append accepts (Append needs n <
  // capacity - held).
  return capacity_ - HeldLocked() - 1;
}

void ByteQueue::Flush() {
  std::lock_guard guard(lock_);
  readIndex_ = writeIndex_ = 0;
}

}  // namespace orvix
