/*
 * Checks ByteQueue, a ring of kCapacity bytes that holds at most kMaxHeld of them, filled by
 * Append and drained by Take. Both calls work all or nothing and return false without changing the
 * queue on bad input. Close makes every operation fail until Open starts an empty queue again.
 */
#include "wire/byte_queue.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace orvix {
namespace {

// Byte values count up from start, so any reordering or lost byte shows in the comparison.
std::vector<uint8_t> Numbered(size_t n, uint8_t start = 0) {
  std::vector<uint8_t> v(n);
  std::iota(v.begin(), v.end(), start);
  return v;
}

class ByteQueueTest : public ::testing::Test {
 protected:
  // Every test starts from a freshly opened, empty queue; a failed Open stops the test there.
  void SetUp() override { ASSERT_TRUE(q.Open()); }
  ByteQueue q;
};

TEST_F(ByteQueueTest, AppendWrapsAroundTheEndOfTheRing) {
  // Move both indices to 100 bytes before the end of the storage.
  std::vector<uint8_t> filler(ByteQueue::kCapacity - 100, 0xEE);
  // Append takes a long count, so a socket read's return value can be passed in as it is.
  ASSERT_TRUE(q.Append(filler.data(), static_cast<long>(filler.size())));
  ASSERT_TRUE(q.Take(filler.data(), filler.size(), static_cast<uint32_t>(filler.size())));
  ASSERT_EQ(q.Held(), 0u);

  const auto block = Numbered(1460, 7);
  // With 100 bytes left before the end, the 1460-byte block goes in as 100 bytes there and 1360
  // from the start.
  ASSERT_TRUE(q.Append(block.data(), 1460));
  EXPECT_EQ(q.Held(), 1460u);
  std::vector<uint8_t> out(1460);
  ASSERT_TRUE(q.Take(out.data(), out.size(), 1460));
  EXPECT_EQ(out, block);

  // Takes split across the end see the bytes in order as well.
  ASSERT_TRUE(q.Append(block.data(), 1460));
  std::vector<uint8_t> a(700), b(760);
  ASSERT_TRUE(q.Take(a.data(), a.size(), 700));
  ASSERT_TRUE(q.Take(b.data(), b.size(), 760));
  a.insert(a.end(), b.begin(), b.end());
  EXPECT_EQ(a, block);
}

TEST_F(ByteQueueTest, HoldsAtMostCapacityMinusOne) {
  std::vector<uint8_t> big(ByteQueue::kCapacity, 1);
  // A full kCapacity append is refused whole rather than cut to fit. One slot always stays free,
  // so kMaxHeld is kCapacity - 1.
  EXPECT_FALSE(q.Append(big.data(), static_cast<long>(big.size())));
  EXPECT_EQ(q.Held(), 0u);
  EXPECT_TRUE(q.Append(big.data(), static_cast<long>(big.size() - 1)));
  EXPECT_EQ(q.Held(), ByteQueue::kMaxHeld);
  const uint8_t one = 2;
  EXPECT_FALSE(q.Append(&one, 1));
  uint8_t out;
  EXPECT_TRUE(q.Take(&out, 1, 1));
  EXPECT_TRUE(q.Append(&one, 1));
}

TEST_F(ByteQueueTest, TakeIsAllOrNothing) {
  const auto bytes = Numbered(19);
  ASSERT_TRUE(q.Append(bytes.data(), 19));
  uint8_t header[20];
  // The second argument to Take is the room at the destination and the third is the count wanted.
  // Asking for 20 bytes while 19 are held takes nothing.
  EXPECT_FALSE(q.Take(header, sizeof header, 20));
  EXPECT_EQ(q.Held(), 19u);
  const uint8_t last = 19;
  ASSERT_TRUE(q.Append(&last, 1));
  ASSERT_TRUE(q.Take(header, sizeof header, 20));
  EXPECT_EQ(std::vector<uint8_t>(header, header + 20), Numbered(20));
}

TEST_F(ByteQueueTest, RefusesWhatItMustNotTake) {
  const auto bytes = Numbered(64);
  EXPECT_FALSE(q.Append(bytes.data(), -1));  // a failed socket read
  EXPECT_FALSE(q.Append(nullptr, 10));
  EXPECT_TRUE(q.Append(bytes.data(), 0));
  EXPECT_EQ(q.Held(), 0u);

  uint8_t out[64];
  EXPECT_FALSE(q.Take(out, sizeof out, 0));  // zero bytes from an empty queue
  ASSERT_TRUE(q.Append(bytes.data(), 64));
  EXPECT_TRUE(q.Take(out, sizeof out, 0));   // ... succeed once anything is held
  EXPECT_FALSE(q.Take(out, 32, 33));         // destination too small
  EXPECT_EQ(q.Held(), 64u);

  q.Flush();
  EXPECT_EQ(q.Held(), 0u);
  EXPECT_FALSE(q.Take(out, sizeof out, 1));
}

TEST_F(ByteQueueTest, EveryOperationFailsWhileClosed) {
  const auto bytes = Numbered(8);
  ASSERT_TRUE(q.Append(bytes.data(), 8));
  q.Close();
  uint8_t out[8];
  EXPECT_FALSE(q.IsOpen());
  EXPECT_FALSE(q.Append(bytes.data(), 8));
  EXPECT_FALSE(q.Take(out, sizeof out, 1));
  // Bytes appended before Close are gone after reopening.
  ASSERT_TRUE(q.Open());  // a new connection starts empty
  EXPECT_EQ(q.Held(), 0u);
}

}  // namespace
}  // namespace orvix
