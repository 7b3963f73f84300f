#pragma once
// StreamStatistics: running totals of one link's stream, for the statistics overlay. The
// receive thread counts what arrives and what it has to drop, the decode thread what it
// decodes and shows and how long that took; the window thread reads them once a second and
// turns differences into rates. Each total is an atomic of its own (relaxed: no total has to
// agree exactly with another), so counting costs one add and allocates nothing.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace orvix {

struct StreamStatistics {
  std::atomic<uint64_t> videoRecords{0};    // video records received, taken or dropped
  std::atomic<uint64_t> mediaBytes{0};      // bytes of media records received
  std::atomic<uint64_t> droppedRecords{0};  // video records dropped: the queue was full, or
                                            // a key frame was awaited after that
  std::atomic<uint64_t> decodeNanos{0};     // time spent decoding video records
  std::atomic<uint64_t> decodedRecords{0};
  std::atomic<uint64_t> delayNanos{0};      // from a record's arrival to its picture drawn
  std::atomic<uint64_t> delayedPictures{0};
  // Not a total: how far the newest picture shown is behind the recorder's pace since the
  // connection's first picture, in nanoseconds (negative: ahead).
  std::atomic<int64_t> behindNanos{0};

  // The moment records are stamped with on arrival, in nanoseconds of the steady clock.
  static int64_t NowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  static void Add(std::atomic<uint64_t>& total, uint64_t n) { total.fetch_add(n, std::memory_order_relaxed); }
};

}  // namespace orvix
