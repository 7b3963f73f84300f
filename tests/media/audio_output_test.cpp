/*
 * Tests AudioOutput, which collects fed blocks in an accumulation buffer and, once the held bytes
 * reach the start level, writes them to an AudioDevice as chunks of at most 51,200 bytes under ten
 * buffer indices used in turn. TestDevice records each Write and keeps the queued indices. It
 * reports a buffer done only when the test calls CompleteOldest, or for every queued buffer on
 * Reset. The cases trace chunking, the 1,048,576-byte accumulation bound, buffer reuse and free
 * counts, refused opens and writes, resets, and completions that come from another thread.
 */
#include "media/audio_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <algorithm>
#include <thread>
#include <vector>

namespace orvix {
namespace {

// A device that records what it is given. Completions come only when the test calls
// Complete (or from Reset, which hands every queued buffer back as the real device does).
class TestDevice : public AudioDevice {
 public:
  // One device write: the buffer index used and, when keepBytes is set, a copy of the chunk.
  struct Written {
    uint32_t index;
    std::vector<uint8_t> bytes;
  };

  bool Open(AudioDeviceListener& listener) override {
    std::lock_guard guard(lock);
    // Opens are counted even when refused, so tests can see that a second Open never reaches the
    // device.
    ++opens;
    if (refuseOpen) return false;
    this->listener = &listener;
    return true;
  }
  bool Write(uint32_t index, const uint8_t* data, uint32_t length) override {
    std::lock_guard guard(lock);
    if (refuseWrite) return false;
    writes.push_back({index, keepBytes ? std::vector<uint8_t>(data, data + length)
                                       : std::vector<uint8_t>()});
    // The index waits here until CompleteOldest or Reset reports it done.
    queue.push_back(index);
    return true;
  }
  void Reset() override {
    // Holding deliver for the whole reset serialises it with CompleteOldest, so neither can report
    // a buffer the other has already taken from the queue.
    std::lock_guard delivering(deliver);  // no report of a handed-back buffer after this
    std::deque<uint32_t> handedBack;
    {
      std::lock_guard guard(lock);
      ++resets;
      handedBack.swap(queue);
    }
    // Reports go out after lock is released, each with done set, which is what returns every
    // header to free.
    for (uint32_t index : handedBack) listener->BufferDone(index, true);
  }
  void Close() override {
    std::lock_guard guard(lock);
    ++closes;
    listener = nullptr;
  }

  // Reports the oldest queued buffer played; false when none is queued.
  bool CompleteOldest() {
    std::lock_guard delivering(deliver);
    uint32_t index;
    AudioDeviceListener* to;
    {
      std::lock_guard guard(lock);
      if (queue.empty()) return false;
      index = queue.front();
      queue.pop_front();
      to = listener;
    }
    // The listener is called outside lock but under deliver, matching how Reset delivers.
    to->BufferDone(index, true);
    return true;
  }

  std::mutex lock;
  std::mutex deliver;  // held while a report is delivered
  AudioDeviceListener* listener = nullptr;
  // Read by the test thread through WriteCount under lock while the decode thread feeds.
  std::vector<Written> writes;
  std::deque<uint32_t> queue;
  int opens = 0;
  int resets = 0;
  int closes = 0;
  bool refuseOpen = false;
  bool refuseWrite = false;
  bool keepBytes = true;
};

// Each byte is seed + 7*i, so a chunk compared with its source shows both order and origin.
std::vector<uint8_t> Block(uint32_t length, uint8_t seed) {
  std::vector<uint8_t> block(length);
  for (uint32_t i = 0; i < length; ++i) block[i] = static_cast<uint8_t>(seed + i * 7);
  return block;
}

// The output as the viewer sets it up: device open, half a second before the first chunk.
struct OpenOutput : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(output.Open());
    output.SetStartLevel(AudioOutput::kHalfSecond);
  }
  size_t WriteCount() {
    std::lock_guard guard(device.lock);
    return device.writes.size();
  }
  // The length is narrowed to uint32_t because AudioOutput::Feed takes a 32-bit length.
  void Feed(const std::vector<uint8_t>& block) { output.Feed(block.data(), static_cast<uint32_t>(block.size())); }

  TestDevice device;
  AudioOutput output{device};
};

// A new output has not opened the device, holds nothing, starts at header 0 and has all ten
// headers free.
TEST(AudioOutput, StartsClosedWithEverythingFree) {
  TestDevice device;
  AudioOutput output(device);
  EXPECT_FALSE(output.IsOpen());
  EXPECT_EQ(output.HeldBytes(), 0u);
  EXPECT_EQ(output.StartLevel(), 0u);
  EXPECT_EQ(output.NextHeader(), 0u);
  EXPECT_EQ(output.FreeHeaders(), 10u);
}

TEST(AudioOutput, OpensTheDeviceOnceAndClosesItOnDestruction) {
  TestDevice device;
  {
    AudioOutput output(device);
    EXPECT_TRUE(output.Open());
    EXPECT_TRUE(output.Open());
    EXPECT_EQ(device.opens, 1);
    EXPECT_EQ(device.closes, 0);
  }
  // Destroying an open output resets the device before closing it, once each.
  EXPECT_EQ(device.resets, 1);
  EXPECT_EQ(device.closes, 1);
}

// While the device is refused, fed blocks are dropped rather than held, and no header is used.
TEST(AudioOutput, RefusedDeviceDropsChunksWithoutUsingBuffersAndCanOpenLater) {
  TestDevice device;
  device.refuseOpen = true;
  AudioOutput output(device);
  EXPECT_FALSE(output.Open());
  EXPECT_FALSE(output.IsOpen());
  output.SetStartLevel(AudioOutput::kHalfSecond);
  const auto block = Block(32000, 1);
  for (int i = 0; i < 12; ++i) output.Feed(block.data(), 32000);
  EXPECT_TRUE(device.writes.empty());
  EXPECT_EQ(output.FreeHeaders(), 10u);
  EXPECT_EQ(output.HeldBytes(), 0u);

  device.refuseOpen = false;
  EXPECT_TRUE(output.Open());
  output.Feed(block.data(), 32000);
  ASSERT_EQ(device.writes.size(), 1u);
  // After the later open, writing starts at index 0 as if nothing had been fed.
  EXPECT_EQ(device.writes[0].index, 0u);
}

// Seven blocks hold 28,000 bytes, below the half-second start level; the eighth brings 32,000 and
// goes out whole under index 0.
TEST_F(OpenOutput, EightBlocksOf4000GoOutAsOneChunkAtTheEighth) {
  std::vector<uint8_t> all;
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(device.writes.empty()) << "before block " << i;
    const auto block = Block(4000, static_cast<uint8_t>(i * 31));
    all.insert(all.end(), block.begin(), block.end());
    Feed(block);
  }
  ASSERT_EQ(device.writes.size(), 1u);
  EXPECT_EQ(device.writes[0].index, 0u);
  EXPECT_EQ(device.writes[0].bytes, all);
  EXPECT_EQ(output.HeldBytes(), 0u);
  EXPECT_EQ(output.NextHeader(), 1u);
  EXPECT_EQ(output.FreeHeaders(), 9u);
}

// 60,000 bytes exceed one device buffer: 51,200 are written and the last 8,800 are held. With the
// next 24,000 bytes the held total of 32,800 goes out as one chunk.
TEST_F(OpenOutput, BlockLargerThanADeviceBufferLeavesItsTailAtTheFront) {
  const auto block = Block(60000, 5);
  Feed(block);
  ASSERT_EQ(device.writes.size(), 1u);
  EXPECT_EQ(device.writes[0].bytes, std::vector<uint8_t>(block.begin(), block.begin() + 51200));
  ASSERT_EQ(output.HeldBytes(), 8800u);
  EXPECT_TRUE(std::equal(block.begin() + 51200, block.end(), output.HeldData()));

  // The tail goes out first with the next chunk.
  const auto next = Block(24000, 9);
  Feed(next);
  ASSERT_EQ(device.writes.size(), 2u);
  std::vector<uint8_t> expected(block.begin() + 51200, block.end());
  expected.insert(expected.end(), next.begin(), next.end());
  EXPECT_EQ(device.writes[1].bytes, expected);
}

// 1,000,000 bytes are already held, so 48,577 more would make 1,048,577, one past the bound, and
// the block is refused whole. 48,576 fills it to exactly 1,048,576, after which even 1 byte is
// refused.
TEST(AudioOutput, BlockThatWouldOverflowTheAccumulationBufferIsDroppedWhole) {
  TestDevice device;
  AudioOutput output(device);
  ASSERT_TRUE(output.Open());
  output.SetStartLevel(0xFFFFFFFFu);  // collect only
  const auto big = Block(1000000, 3);
  output.Feed(big.data(), 1000000);
  struct Case {
    uint32_t length;
    uint32_t heldAfter;
  } cases[] = {{48577, 1000000}, {0xFFFFFFFFu, 1000000}, {48576, 1048576}, {1, 1048576}};
  const auto block = Block(48577, 4);
  std::vector<uint8_t> huge;
  for (const Case& c : cases) {
    // The 4 GiB case never reads its data: it is refused before the copy.
    output.Feed(c.length == 0xFFFFFFFFu ? big.data() : block.data(), c.length);
    EXPECT_EQ(output.HeldBytes(), c.heldAfter) << c.length;
  }
  // The refusals left the first block's bytes in place and intact.
  EXPECT_TRUE(std::equal(big.begin(), big.end(), output.HeldData()));
  EXPECT_TRUE(device.writes.empty());
}

// Ten 32,000-byte chunks use indices 0 to 9 and NextHeader wraps to 0. With no header free, the
// eleventh is discarded.
TEST_F(OpenOutput, EleventhChunkWithoutCompletionIsDroppedAndBuffersAreReusedInOrder) {
  const auto block = Block(32000, 2);
  for (int i = 0; i < 10; ++i) Feed(block);
  ASSERT_EQ(device.writes.size(), 10u);
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(device.writes[i].index, i);
  EXPECT_EQ(output.NextHeader(), 0u);
  EXPECT_EQ(output.FreeHeaders(), 0u);

  Feed(block);
  EXPECT_EQ(device.writes.size(), 10u);
  EXPECT_EQ(output.HeldBytes(), 0u);  // taken from the accumulation buffer all the same

  // Completing index 0 frees one header, and the next chunk reuses exactly that index.
  ASSERT_TRUE(device.CompleteOldest());
  EXPECT_EQ(output.FreeHeaders(), 1u);
  Feed(block);
  ASSERT_EQ(device.writes.size(), 11u);
  EXPECT_EQ(device.writes[10].index, 0u);
  EXPECT_EQ(output.FreeHeaders(), 0u);
}

// Two chunks take headers 0 and 1. A report that is not done, names a header never queued, lies
// out of range or repeats an earlier one leaves the count unchanged.
TEST_F(OpenOutput, OnlyAFirstDoneReportForAQueuedBufferFreesIt) {
  const auto block = Block(32000, 2);
  Feed(block);
  Feed(block);
  ASSERT_EQ(output.FreeHeaders(), 8u);
  struct Case {
    const char* what;
    uint32_t index;
    bool done;
    uint32_t freeAfter;
  } cases[] = {
      {"done flag clear", 0, false, 8},
      {"buffer never queued", 5, true, 8},
      {"index out of range", 10, true, 8},
      {"first report", 0, true, 9},
      {"same buffer again", 0, true, 9},
      {"second buffer", 1, true, 10},
  };
  for (const Case& c : cases) {
    output.BufferDone(c.index, c.done);
    EXPECT_EQ(output.FreeHeaders(), c.freeAfter) << c.what;
  }
}

// Three chunks go out and 1,000 bytes stay held. Reset frees all ten headers once, drops the held
// bytes and starts again at header 0.
TEST_F(OpenOutput, ResetWithChunksQueuedFreesEveryBufferOnceAndRestartsAtTheFirst) {
  const auto block = Block(32000, 2);
  for (int i = 0; i < 3; ++i) Feed(block);
  Feed(Block(1000, 8));
  ASSERT_EQ(output.FreeHeaders(), 7u);
  ASSERT_EQ(output.HeldBytes(), 1000u);

  output.Reset();  // the device hands back three buffers while it resets
  EXPECT_EQ(device.resets, 1);
  EXPECT_EQ(output.FreeHeaders(), 10u);
  EXPECT_EQ(output.NextHeader(), 0u);
  EXPECT_EQ(output.HeldBytes(), 0u);
  output.BufferDone(1, true);  // a late report of a handed-back buffer
  EXPECT_EQ(output.FreeHeaders(), 10u);

  Feed(block);
  ASSERT_EQ(device.writes.size(), 4u);
  EXPECT_EQ(device.writes[3].index, 0u);
  EXPECT_EQ(device.writes[3].bytes, block);  // nothing of the held 1,000 bytes
}

// With a start level of 0, each block is written the moment it is fed, with nothing held back.
TEST(AudioOutput, StartLevelZeroSubmitsEveryBlockAtOnce) {
  TestDevice device;
  AudioOutput output(device);
  ASSERT_TRUE(output.Open());
  const auto block = Block(4096, 6);
  output.Feed(block.data(), 4096);
  ASSERT_EQ(device.writes.size(), 1u);
  EXPECT_EQ(device.writes[0].bytes, block);
  EXPECT_EQ(output.HeldBytes(), 0u);
}

// A write the device refuses leaves its header free and NextHeader unmoved, so the first accepted
// chunk still uses index 0.
TEST_F(OpenOutput, ChunkTheDeviceRefusesKeepsItsBufferFree) {
  device.refuseWrite = true;
  const auto block = Block(32000, 2);
  for (int i = 0; i < 12; ++i) Feed(block);
  EXPECT_EQ(output.FreeHeaders(), 10u);
  EXPECT_EQ(output.NextHeader(), 0u);
  device.refuseWrite = false;
  Feed(block);
  ASSERT_EQ(device.writes.size(), 1u);
  EXPECT_EQ(device.writes[0].index, 0u);
}

// Completions arrive from the device's thread while the decode thread feeds and the window
// thread resets now and then; the count of free buffers must stay exact throughout.
TEST_F(OpenOutput, CompletionsFromAnotherThreadKeepTheFreeCountExact) {
  // Copies are skipped so the hundreds of chunks do not pile up memory in the device.
  device.keepBytes = false;
  std::atomic<bool> feeding{true};
  std::atomic<bool> overCounted{false};
  std::thread player([&] {
    while (feeding.load()) {
      if (!device.CompleteOldest()) std::this_thread::yield();
      // A free count above kBufferCount at any moment would mean one buffer was freed twice.
      if (output.FreeHeaders() > AudioOutput::kBufferCount) overCounted = true;
    }
  });
  std::atomic<bool> decoding{true};
  std::thread decoder([&] {
    const auto block = Block(4096, 1);
    // Until a few hundred chunks have gone out, bounded in case completions stall.
    for (int i = 0; i < 400000 && WriteCount() < 300; ++i) {
      Feed(block);
      std::this_thread::yield();
    }
    decoding = false;
  });
  for (int i = 0; i < 5000 && decoding.load(); ++i) {
    // A reset every tenth pass, about every 2 ms, races with feeding and completions.
    if (i % 10 == 0) output.Reset();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  decoder.join();
  feeding = false;
  player.join();
  // Buffers still queued when the player stops are completed here, so the final count can be
  // exact.
  while (device.CompleteOldest()) {
  }
  EXPECT_FALSE(overCounted.load());
  EXPECT_EQ(output.FreeHeaders(), AudioOutput::kBufferCount);
  EXPECT_GE(WriteCount(), 300u);
}

}  // namespace
}  // namespace orvix
