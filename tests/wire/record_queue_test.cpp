#include "wire/record_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "wire/byte_order.h"

namespace orvix {
namespace {

constexpr size_t kDestinationSize = 1048576;

bool PushRecord(RecordQueue& q, const std::vector<uint8_t>& record) {
  if (!q.Push(static_cast<uint32_t>(record.size()))) return false;
  return q.Fill(record.data(), static_cast<uint32_t>(record.size()));
}

TEST(RecordQueue, HoldsAtMost899Records) {
  RecordQueue q;
  const std::vector<uint8_t> record(16, 0xAB);
  for (int i = 0; i < 899; ++i) ASSERT_TRUE(PushRecord(q, record)) << i;
  EXPECT_FALSE(q.Push(16));
  EXPECT_EQ(q.Count(), 899u);

  std::vector<uint8_t> out(kDestinationSize);
  uint32_t length = 0;
  ASSERT_TRUE(q.Pop(out.data(), out.size(), length));
  EXPECT_EQ(length, 16u);
  EXPECT_TRUE(PushRecord(q, record));  // one slot freed, one record more
}

TEST(RecordQueue, PopOfEmptyAndClearedQueueFails) {
  RecordQueue q;
  std::vector<uint8_t> out(kDestinationSize);
  uint32_t length = 77;
  EXPECT_FALSE(q.Pop(out.data(), out.size(), length));
  EXPECT_EQ(length, 0u);

  const std::vector<uint8_t> record{1, 2, 3};
  ASSERT_TRUE(PushRecord(q, record));
  ASSERT_TRUE(PushRecord(q, record));
  q.Clear();
  q.Clear();  // idempotent: some resets clear twice
  length = 77;
  EXPECT_FALSE(q.Pop(out.data(), out.size(), length));
  EXPECT_EQ(length, 0u);
  ASSERT_TRUE(PushRecord(q, {9, 8}));
  ASSERT_TRUE(q.Pop(out.data(), out.size(), length));
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + length), (std::vector<uint8_t>{9, 8}));
}

// Records of a stream given up are passed over, those waiting and those still on their way,
// and counted as taken; the first record after them comes out as it went in.
TEST(RecordQueue, DroppedRecordsArePassedOverWhetherWaitingOrStillToCome) {
  RecordQueue q;
  std::vector<uint8_t> out(kDestinationSize);
  uint32_t length = 0;
  for (uint8_t i = 1; i <= 3; ++i) ASSERT_TRUE(PushRecord(q, std::vector<uint8_t>(8, i)));
  q.DropThrough(5);  // three waiting, two still to come
  EXPECT_FALSE(q.Pop(out.data(), out.size(), length));
  EXPECT_EQ(q.Taken(), 3u);
  for (uint8_t i = 4; i <= 6; ++i) ASSERT_TRUE(PushRecord(q, std::vector<uint8_t>(8, i)));
  q.DropThrough(2);  // below the mark: nothing changes
  ASSERT_TRUE(q.Pop(out.data(), out.size(), length));
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + length), std::vector<uint8_t>(8, 6));
  EXPECT_EQ(q.Published(), 6u);
  EXPECT_EQ(q.Taken(), 6u);
  EXPECT_TRUE(q.IsEmpty());
}

TEST(RecordQueue, RecordIsPublishedOnlyWhenWhole) {
  RecordQueue q;
  std::vector<uint8_t> out(64);
  uint32_t length = 0;
  ASSERT_TRUE(q.Push(10));
  const uint8_t part[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(q.Fill(part, 6));
  EXPECT_FALSE(q.Pop(out.data(), out.size(), length));
  ASSERT_TRUE(q.Fill(part, 4));
  ASSERT_TRUE(q.Pop(out.data(), out.size(), length));
  EXPECT_EQ(length, 10u);
}

TEST(RecordQueue, NeverWritesPastASlotOrTheDestination) {
  RecordQueue q;
  std::vector<uint8_t> big(100, 0x55);
  EXPECT_FALSE(q.Fill(big.data(), 10));  // no slot opened
  ASSERT_TRUE(q.Push(10));
  EXPECT_FALSE(q.Fill(big.data(), 11));  // more than the slot holds
  ASSERT_TRUE(q.Push(100));              // reopened larger without a fill in between
  ASSERT_TRUE(q.Fill(big.data(), 100));

  ASSERT_TRUE(PushRecord(q, {7}));
  std::vector<uint8_t> out(50, 0);
  uint32_t length = 1;
  EXPECT_FALSE(q.Pop(out.data(), out.size(), length));  // 100 bytes do not fit in 50
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(out, std::vector<uint8_t>(50, 0));
  ASSERT_TRUE(q.Pop(out.data(), out.size(), length));  // ... and the queue moved on
  EXPECT_EQ(length, 1u);
  EXPECT_EQ(out[0], 7);
}

// Blocks go from popped records to new ones: a record must never land in a block too small
// for it, nor come out with bytes of the record the block held before.
TEST(RecordQueue, RecordsOfChangingSizesComeOutWhole) {
  RecordQueue q;
  std::vector<uint8_t> out(kDestinationSize);
  uint32_t length = 0;
  // Burst sizes (more records than blocks kept spare), then one at a time, shrinking and
  // growing past the sizes seen before.
  const std::vector<std::vector<uint32_t>> rounds = {
      {5000, 40, 5000, 9000, 1}, std::vector<uint32_t>(40, 3000), {1, 70000, 2, 4085, 4084, 4096},
      std::vector<uint32_t>(40, 12000), {100000, 3, 100000}};
  uint8_t fill = 0;
  for (const std::vector<uint32_t>& sizes : rounds) {
    std::vector<std::vector<uint8_t>> sent;
    for (uint32_t size : sizes) {
      sent.emplace_back(size, ++fill);
      ASSERT_TRUE(PushRecord(q, sent.back()));
    }
    for (const std::vector<uint8_t>& record : sent) {
      ASSERT_TRUE(q.Pop(out.data(), out.size(), length));
      ASSERT_EQ(length, record.size());
      ASSERT_TRUE(std::equal(record.begin(), record.end(), out.begin()));
    }
  }
  // A slot reopened for a larger record without a fill in between.
  ASSERT_TRUE(q.Push(10));
  const std::vector<uint8_t> big(20000, 0x5A);
  ASSERT_TRUE(PushRecord(q, big));
  ASSERT_TRUE(q.Pop(out.data(), out.size(), length));
  ASSERT_EQ(length, big.size());
  EXPECT_TRUE(std::equal(big.begin(), big.end(), out.begin()));
  EXPECT_TRUE(q.IsEmpty());
}

// The receive thread and the decode thread at full speed: every record arrives once, in
// order and intact, while the queue runs full and empty many times.
TEST(RecordQueue, ProducerAndConsumerThreadsKeepOrderAndContent) {
  RecordQueue q;
  constexpr uint32_t kRecords = 20000;
  std::thread producer([&] {
    std::vector<uint8_t> record;
    for (uint32_t n = 0; n < kRecords;) {
      record.assign(8 + (n * 37) % 3000, static_cast<uint8_t>(n));
      WriteU32LE(record.data(), n);
      WriteU32LE(record.data() + 4, static_cast<uint32_t>(record.size()));
      if (PushRecord(q, record)) ++n;
      else std::this_thread::yield();
    }
  });

  std::vector<uint8_t> out(kDestinationSize);
  uint32_t expected = 0;
  while (expected < kRecords) {
    uint32_t length = 0;
    if (!q.Pop(out.data(), out.size(), length)) {
      std::this_thread::yield();
      continue;
    }
    ASSERT_EQ(ReadU32LE(out.data()), expected);
    ASSERT_EQ(ReadU32LE(out.data() + 4), length);
    for (uint32_t i = 8; i < length; ++i) ASSERT_EQ(out[i], static_cast<uint8_t>(expected));
    ++expected;
  }
  producer.join();
  EXPECT_TRUE(q.IsEmpty());
}

}  // namespace
}  // namespace orvix
