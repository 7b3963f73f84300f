/*
 * Push claims a slot and a storage block, Fill copies the bytes in and publishes the slot, and Pop
 * copies the oldest record out before FreeSlot hands its block to the spare cells. The published,
 * taken and drop-through counters let Pop skip the records of an abandoned stream.
 */
#include "wire/record_queue.h"

#include <utility>

#include <cstring>
#include <new>

#include "wire/byte_order.h"

namespace orvix {

RecordQueue::~RecordQueue() { Clear(); }

void RecordQueue::WriteDescriptor(const SlotDescriptor& d, uint8_t* block) {
  // The copy holds only the total size (bytes 0 to 3) and the complete flag (bytes 4 and 5); the
  // rest stays zero.
  std::memset(block, 0, kSlotHeaderSize);
  WriteU32LE(block, d.totalSize);
  WriteU16LE(block + 4, d.complete);
}

uint8_t* RecordQueue::NewBlock(uint32_t capacity) {
  // A failed nothrow allocation gives null, which Push reports as failure; the capacity fills the
  // first 4 prefix bytes in host byte order.
  auto* block = new (std::nothrow) uint8_t[size_t{kBlockPrefix} + capacity];
  if (block != nullptr) std::memcpy(block, &capacity, sizeof capacity);
  return block;
}

uint32_t RecordQueue::CapacityOf(const uint8_t* block) {
  uint32_t capacity = 0;
  std::memcpy(&capacity, block, sizeof capacity);
  return capacity;
}

void RecordQueue::FreeBlock(uint8_t* block) { delete[] block; }

uint8_t* RecordQueue::TakeBlock(uint32_t total) {
  size_t best = kSpareCount;     // the smallest spare that fits
  size_t largest = kSpareCount;  // else the largest, to be replaced by a bigger block
  // With spares of 4096, 8192 and 16384 bytes and a total of 10000, best ends on the 16384 block;
  // for 20000 none fits, so the 16384 one is freed before a new block is made.
  for (size_t i = 0; i < kSpareCount; ++i) {
    const uint8_t* spare = spares_[i].load(std::memory_order_acquire);
    if (spare == nullptr) continue;
    const uint32_t capacity = CapacityOf(spare);
    if (capacity >= total) {
      if (best == kSpareCount ||
          capacity < CapacityOf(spares_[best].load(std::memory_order_relaxed))) {
        best = i;
      }
    } else if (largest == kSpareCount ||
               capacity > CapacityOf(spares_[largest].load(std::memory_order_relaxed))) {
      largest = i;
    }
  }
  // Only this thread empties cells, so the ones looked at above still hold the same blocks.
  if (best != kSpareCount) return spares_[best].exchange(nullptr, std::memory_order_acquire);
  if (largest != kSpareCount) {
    FreeBlock(spares_[largest].exchange(nullptr, std::memory_order_acquire));
  }
  // Round up, with a quarter more room, so that records of nearly the same size (a scene's
  // key frames grow and shrink by a few kilobytes) keep fitting the block they leave behind.
  const uint64_t roomy = uint64_t{total} + total / 4 + kBlockGranule - 1;
  // For a total of 20000: 20000 + 5000 + 4095 = 29095, cut down to 7 granules, which is 28672
  // bytes; when the sum would pass UINT32_MAX, exactly the total is asked for.
  const uint32_t rounded = roomy <= UINT32_MAX ? static_cast<uint32_t>(roomy / kBlockGranule * kBlockGranule) : total;
  if (uint8_t* block = NewBlock(rounded)) return block;
  return rounded != total ? NewBlock(total) : nullptr;
}

void RecordQueue::GiveBack(uint8_t* block) {
  if (block == nullptr) return;
  for (std::atomic<uint8_t*>& cell : spares_) {
    uint8_t* empty = nullptr;
    // The release store makes everything written into the block visible to Push's acquire load
    // when it takes the block again.
    if (cell.compare_exchange_strong(empty, block, std::memory_order_release,
                                     std::memory_order_relaxed)) {
      return;
    }
  }
  FreeBlock(block);
}

bool RecordQueue::Push(uint32_t n, const DateTimeRecord& streamTime, int64_t arrivalNanos) {
  std::lock_guard guard(lock_);
  const uint32_t write = writeIndex_.load(std::memory_order_relaxed);
  // Full at 899 records: with readIndex 0 and writeIndex 899, (899 + 1) % 900 is 0.
  if ((write + 1) % kSlotCount == readIndex_.load(std::memory_order_acquire)) return false;
  if (n > UINT32_MAX - kSlotHeaderSize) return false;

  SlotDescriptor& slot = slots_[write];
  const uint32_t total = n + kSlotHeaderSize;
  // A slot opened again without being filled keeps its block when the new record fits it.
  uint8_t*& block = storage_[write];
  if (block == nullptr || CapacityOf(block) < total) {
    GiveBack(block);
    block = TakeBlock(total);
    // The slot and fill state are zeroed, so a following Fill fails on totalSize 0.
    if (block == nullptr) {
      slot = {};
      fillSize_ = fillOffset_ = 0;
      return false;
    }
  }
  slot.totalSize = total;
  slot.complete = 0;
  slot.streamTime = streamTime;
  slot.arrivalNanos = arrivalNanos;
  fillSize_ = total;
  WriteDescriptor(slot, SlotBytes(block));
  fillOffset_ = kSlotHeaderSize;
  return true;
}

bool RecordQueue::Fill(const uint8_t* source, uint32_t n) {
  std::lock_guard guard(lock_);
  const uint32_t write = writeIndex_.load(std::memory_order_relaxed);
  SlotDescriptor& slot = slots_[write];
  if (n == 0 || source == nullptr || slot.totalSize == 0 || storage_[write] == nullptr) {
    return false;
  }
  // A record may arrive over several Fill calls: for 100 bytes the total is 112, and fills of 60
  // and 40 move fillOffset from 12 to 72 to 112, where the slot is published.
  if (n > slot.totalSize - fillOffset_) return false;

  std::memcpy(SlotBytes(storage_[write]) + fillOffset_, source, n);
  fillOffset_ += n;
  if (fillOffset_ == slot.totalSize) {
    slot.complete = 1;
    writeIndex_.store((write + 1) % kSlotCount, std::memory_order_release);
    published_.fetch_add(1, std::memory_order_release);
  }
  return true;
}

bool RecordQueue::Pop(uint8_t* destination, size_t destinationSize, uint32_t& length,
                      DateTimeRecord* streamTime, int64_t* arrivalNanos) {
  length = 0;
  uint32_t read = readIndex_.load(std::memory_order_relaxed);
  // Records of a stream given up since are passed over without being delivered.
  while (read != writeIndex_.load(std::memory_order_acquire) &&
         taken_.load(std::memory_order_relaxed) < dropThrough_.load(std::memory_order_acquire)) {
    // With dropThrough 10 and taken 7, the next three waiting records are freed unread.
    FreeSlot(read);
    read = readIndex_.load(std::memory_order_relaxed);
  }
  if (read == writeIndex_.load(std::memory_order_acquire)) return false;

  SlotDescriptor& slot = slots_[read];
  uint8_t* block = storage_[read];
  bool delivered = false;
  if (slot.complete && block != nullptr) {
    const uint32_t recordLength = slot.totalSize - kSlotHeaderSize;
    if (recordLength <= destinationSize && (recordLength == 0 || destination != nullptr)) {
      std::memcpy(destination, SlotBytes(block) + kSlotHeaderSize, recordLength);
      length = recordLength;
      if (streamTime != nullptr) *streamTime = slot.streamTime;
      if (arrivalNanos != nullptr) *arrivalNanos = slot.arrivalNanos;
      delivered = true;
    }
  }
  // The slot is freed whether or not it was delivered, so a record too large for the destination
  // is lost rather than blocking the queue.
  FreeSlot(read);
  return delivered;
}

void RecordQueue::FreeSlot(uint32_t read) {
  // Slot and block are released before readIndex advances, so Push cannot reuse the slot while
  // this thread still reads it.
  slots_[read] = {};
  uint8_t* block = std::exchange(storage_[read], nullptr);
  GiveBack(block);
  readIndex_.store((read + 1) % kSlotCount, std::memory_order_release);
  taken_.fetch_add(1, std::memory_order_release);
}

void RecordQueue::DropThrough(uint64_t published) {
  uint64_t mark = dropThrough_.load(std::memory_order_relaxed);
  // On failure compare_exchange_weak reloads mark, so the loop ends once any thread has stored an
  // equal or higher mark; the mark never goes down.
  while (mark < published && !dropThrough_.compare_exchange_weak(mark, published, std::memory_order_release)) {
  }
}

void RecordQueue::Clear() {
  std::lock_guard guard(lock_);
  for (uint32_t i = 0; i < kSlotCount; ++i) {
    slots_[i] = {};
    FreeBlock(storage_[i]);
    storage_[i] = nullptr;
  }
  for (std::atomic<uint8_t*>& cell : spares_) {
    FreeBlock(cell.exchange(nullptr, std::memory_order_relaxed));
  }
  readIndex_.store(0, std::memory_order_relaxed);
  writeIndex_.store(0, std::memory_order_relaxed);
  fillOffset_ = fillSize_ = 0;
  // Records dropped here count as taken, so Taken() again equals Published().
  taken_.store(published_.load(std::memory_order_relaxed), std::memory_order_release);
}

bool RecordQueue::IsEmpty() const {
  return readIndex_.load(std::memory_order_acquire) == writeIndex_.load(std::memory_order_acquire);
}

uint32_t RecordQueue::Count() const {
  const uint32_t read = readIndex_.load(std::memory_order_acquire);
  const uint32_t write = writeIndex_.load(std::memory_order_acquire);
  return (write + kSlotCount - read) % kSlotCount;
}

}  // namespace orvix
