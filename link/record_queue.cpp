/*
 * Passes media records through a ring of slots, each record in its own heap block: a 12-byte
 * descriptor first, then the record. Push opens the slot at writeIndex, and Fill copies the record
 * in, possibly over several calls, publishing the slot only when its last byte lands. Pop copies
 * the oldest record out and frees its block whether or not it was delivered.
 */
#include "link/record_queue.h"

#include <cstring>
#include <new>

#include "link/byte_order.h"

namespace orvix {

// Little-endian: the total size goes at byte 0 and the complete flag at byte 4, and bytes 6 to 11
// stay zero.
void RecordQueue::WriteDescriptor(const SlotDescriptor& d, uint8_t* block) {
  std::memset(block, 0, kSlotHeaderSize);
  WriteU32LE(block, d.totalSize);
  WriteU16LE(block + 4, d.complete);
}

bool RecordQueue::Push(uint32_t n) {
  std::lock_guard guard(lock_);
  const uint32_t write = writeIndex_.load(std::memory_order_relaxed);
  // Full when the next index would reach readIndex: with write 899 and read 0, (899 + 1) % 900 =
  // 0, so at most 899 records wait.
  if ((write + 1) % kSlotCount == readIndex_.load(std::memory_order_acquire)) return false;
  // Keeps total = n + 12 from wrapping past UINT32_MAX.
  if (n > UINT32_MAX - kSlotHeaderSize) return false;

  SlotDescriptor& slot = slots_[write];
  const uint32_t total = n + kSlotHeaderSize;
  // A slot opened again without being filled may hold a block of another size: never store
  // a record into a block that was allocated for a smaller one.
  if (!storage_[write] || slot.totalSize != total) {
    storage_[write].reset(new (std::nothrow) uint8_t[total]);
    if (!storage_[write]) {
      // A failed allocation leaves the slot's totalSize at 0, so Fill refuses until a later Push
      // succeeds.
      slot = {};
      fillSize_ = fillOffset_ = 0;
      return false;
    }
  }
  slot.totalSize = total;
  slot.complete = 0;
  fillSize_ = total;
  WriteDescriptor(slot, storage_[write].get());
  fillOffset_ = kSlotHeaderSize;
  return true;
}

bool RecordQueue::Fill(const uint8_t* source, uint32_t n) {
  std::lock_guard guard(lock_);
  const uint32_t write = writeIndex_.load(std::memory_order_relaxed);
  SlotDescriptor& slot = slots_[write];
  if (n == 0 || source == nullptr || slot.totalSize == 0 || !storage_[write]) return false;
  // fillOffset_ starts at 12, so the Fill calls for one record together may store no more than
  // totalSize - 12 bytes.
  if (n > slot.totalSize - fillOffset_) return false;

  std::memcpy(storage_[write].get() + fillOffset_, source, n);
  fillOffset_ += n;
  if (fillOffset_ == slot.totalSize) {
    slot.complete = 1;
    writeIndex_.store((write + 1) % kSlotCount, std::memory_order_release);
  }
  return true;
}

bool RecordQueue::Pop(uint8_t* destination, size_t destinationSize, uint32_t& length) {
  length = 0;
  const uint32_t read = readIndex_.load(std::memory_order_relaxed);
  if (read == writeIndex_.load(std::memory_order_acquire)) return false;

  SlotDescriptor& slot = slots_[read];
  bool delivered = false;
  if (slot.complete && storage_[read]) {
    const uint32_t recordLength = slot.totalSize - kSlotHeaderSize;
    if (recordLength <= destinationSize && (recordLength == 0 || destination != nullptr)) {
      std::memcpy(destination, storage_[read].get() + kSlotHeaderSize, recordLength);
      length = recordLength;
      delivered = true;
    }
  }
  // The slot is freed even when the record did not fit, so an oversized record is dropped instead
  // of blocking the queue.
  slot = {};
  storage_[read].reset();
  readIndex_.store((read + 1) % kSlotCount, std::memory_order_release);
  return delivered;
}

void RecordQueue::Clear() {
  std::lock_guard guard(lock_);
  for (uint32_t i = 0; i < kSlotCount; ++i) {
    slots_[i] = {};
    storage_[i].reset();
  }
  readIndex_.store(0, std::memory_order_relaxed);
  writeIndex_.store(0, std::memory_order_relaxed);
  fillOffset_ = fillSize_ = 0;
}

bool RecordQueue::IsEmpty() const {
  return readIndex_.load(std::memory_order_acquire) == writeIndex_.load(std::memory_order_acquire);
}

uint32_t RecordQueue::Count() const {
  const uint32_t read = readIndex_.load(std::memory_order_acquire);
  const uint32_t write = writeIndex_.load(std::memory_order_acquire);
  // kSlotCount is added before subtracting so that a wrapped writeIndex still counts right: write
  // 3, read 898 gives 5.
  return (write + kSlotCount - read) % kSlotCount;
}

}  // namespace orvix
