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
// while neither thread runs.
//
// Storage blocks are recycled rather than allocated per record: Pop hands the popped slot's
// block to a few spare cells (or frees it when they are all taken), and Push opens its slot
// with a spare that fits, growing one only when none does. A block thus lives as long as the
// record in it plus a short stay among the spares, so the queue holds about as much memory as
// before (the waiting records and a handful of spares), not one block of the largest record
// ever seen for each of the 900 slots. Only Push takes blocks out of the cells and both sides
// put blocks only into empty cells, so a cell's block cannot vanish while Push looks at it;
// the cells are atomic (release when a block goes in, acquire when it is looked at), which
// orders Pop's last read of a block before Push's first write into it.
//
// Each record travels with the stream time it belongs to (the date and time of the
// stream-info record in front of it in the stream), so the decode thread stamps a picture with
// its own time even when the receive thread has already taken the stream-info records of
// pictures queued behind it.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "wire/date_time_record.h"

namespace orvix {

class RecordQueue {
 public:
  static constexpr uint32_t kSlotCount = 900;
  static constexpr uint32_t kSlotHeaderSize = 12;

  RecordQueue() = default;
  ~RecordQueue();
  RecordQueue(const RecordQueue&) = delete;
  RecordQueue& operator=(const RecordQueue&) = delete;

  // Opens the slot at writeIndex for a record of n bytes belonging to `streamTime`, arrived at
  // `arrivalNanos` (steady clock). Fails when the queue is full or the slot's storage cannot
  // be had.
  bool Push(uint32_t n, const DateTimeRecord& streamTime = {}, int64_t arrivalNanos = 0);

  // Stores n record bytes into the open slot; the slot is published once all its bytes are
  // in. Fails when n is 0, no slot is open, or n bytes would overrun the slot.
  bool Fill(const uint8_t* source, uint32_t n);

  // Takes the oldest record into `destination`, and its stream time into `streamTime` and its
  // arrival into `arrivalNanos` when given. Fails with length 0 when the queue is empty. A record larger than `destinationSize`
  // is dropped (never written past the destination): the call fails with length 0 and the
  // queue moves on to the next record.
  bool Pop(uint8_t* destination, size_t destinationSize, uint32_t& length,
           DateTimeRecord* streamTime = nullptr, int64_t* arrivalNanos = nullptr);

  // Drops every record and returns to the empty state. Only while no thread pushes or pops.
  void Clear();

  bool IsEmpty() const;
  uint32_t Count() const;

  // How many records were published and taken since the queue was made; those Clear and
  // DropThrough drop count as taken. The records published after Published() read n have
  // begun to be taken once Taken() > n. Any thread.
  uint64_t Published() const { return published_.load(std::memory_order_acquire); }
  uint64_t Taken() const { return taken_.load(std::memory_order_acquire); }
  // The first `published` records (a stream given up since) are passed over by Pop without
  // being delivered, those still waiting and those yet to come. A lower mark than one given
  // before changes nothing. Any thread.
  void DropThrough(uint64_t published);
  // A new stream begins with the next record published (the recorder answered a search); a
  // record taken with a sequence above StreamStart() belongs to the latest one. Any thread.
  void MarkStreamStart() { streamStart_.store(published_.load(std::memory_order_acquire), std::memory_order_release); }
  uint64_t StreamStart() const { return streamStart_.load(std::memory_order_acquire); }
  // Whether the record that was the `sequence`-th published is among those dropped.
  bool IsDropped(uint64_t sequence) const { return sequence <= dropThrough_.load(std::memory_order_acquire); }

 private:
  struct SlotDescriptor {
    uint32_t totalSize = 0;  // record length + 12
    uint16_t complete = 0;
    DateTimeRecord streamTime{};  // kept here only, not in the slot's bytes
    int64_t arrivalNanos = 0;     // likewise
  };

  // A block is its capacity (kBlockPrefix bytes), then that many bytes of slot: the
  // descriptor copy and the record.
  static constexpr uint32_t kBlockPrefix = 8;
  static constexpr uint32_t kBlockGranule = 4096;  // blocks grow in these steps
  static constexpr size_t kSpareCount = 16;

  static void WriteDescriptor(const SlotDescriptor& d, uint8_t* block);
  static uint8_t* NewBlock(uint32_t capacity);
  static uint32_t CapacityOf(const uint8_t* block);
  static uint8_t* SlotBytes(uint8_t* block) { return block + kBlockPrefix; }
  static void FreeBlock(uint8_t* block);
  // Receive thread: a block of at least `total` bytes, from the spares when one fits; null if
  // none can be had.
  uint8_t* TakeBlock(uint32_t total);
  // Either thread: keeps a block among the spares, or frees it when every cell is taken.
  void GiveBack(uint8_t* block);
  // Decode thread: frees the slot at `read` and moves the read index past it.
  void FreeSlot(uint32_t read);

  std::mutex lock_;
  uint32_t fillOffset_ = 0;
  uint32_t fillSize_ = 0;
  std::atomic<uint32_t> readIndex_{0};
  std::atomic<uint32_t> writeIndex_{0};
  std::atomic<uint64_t> published_{0};
  std::atomic<uint64_t> taken_{0};
  std::atomic<uint64_t> dropThrough_{0};
  std::atomic<uint64_t> streamStart_{0};
  std::array<SlotDescriptor, kSlotCount> slots_{};
  // A slot's block from its Push to its Pop; null while the slot is free.
  std::array<uint8_t*, kSlotCount> storage_{};
  std::array<std::atomic<uint8_t*>, kSpareCount> spares_{};
};

}  // namespace orvix
