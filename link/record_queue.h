#pragma once
// RecordQueue: whole media records on their way from the receive thread to the decode thread.
//
// 900 slots, at most 899 records waiting (the queue is full when advancing writeIndex would
// reach readIndex). The receive thread is the only producer: Push opens the slot at writeIndex
// and Fill stores the record, both under the lock. The decode thread is the only consumer and
// pops without the lock. That is safe because Fill stores the bytes and the complete flag
// before it publishes the advanced writeIndex (release), and Pop reads writeIndex (acquire)
// before it touches the slot; Pop in turn frees the slot before it publishes the advanced
// readIndex (release), which Push reads (acquire) before it reuses a slot. Clear runs only
// while neither thread runs. Each record gets one allocation at Push, freed at Pop.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace orvix {

class RecordQueue {
 public:
  static constexpr uint32_t kSlotCount = 900;
  static constexpr uint32_t kSlotHeaderSize = 12;

  RecordQueue() = default;
  RecordQueue(const RecordQueue&) = delete;
  RecordQueue& operator=(const RecordQueue&) = delete;

  // Opens the slot at writeIndex for a record of n bytes. Fails when the queue is full or
  // the slot's storage cannot be had.
  bool Push(uint32_t n);

  // Stores n record bytes into the open slot; the slot is published once all its bytes are
  // in. Fails when n is 0, no slot is open, or n bytes would overrun the slot.
  bool Fill(const uint8_t* source, uint32_t n);

  // Takes the oldest record into `destination`. Fails with length 0 when the queue is empty.
  // A record larger than `destinationSize` is dropped (never written past the destination):
  // the call fails with length 0 and the queue moves on to the next record.
  bool Pop(uint8_t* destination, size_t destinationSize, uint32_t& length);

  // Drops every record and returns to the empty state. Only while no thread pushes or pops.
  void Clear();

  bool IsEmpty() const;
  uint32_t Count() const;

 private:
  struct SlotDescriptor {
    uint32_t totalSize = 0;  // record length + 12
    uint16_t complete = 0;
  };

  static void WriteDescriptor(const SlotDescriptor& d, uint8_t* block);

  std::mutex lock_;
  uint32_t fillOffset_ = 0;
  uint32_t fillSize_ = 0;
  std::atomic<uint32_t> readIndex_{0};
  std::atomic<uint32_t> writeIndex_{0};
  std::array<SlotDescriptor, kSlotCount> slots_{};
  std::array<std::unique_ptr<uint8_t[]>, kSlotCount> storage_{};
};

}  // namespace orvix
