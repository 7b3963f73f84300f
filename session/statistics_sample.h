#pragma once
// One look at a session's stream statistics, and the overlay's lines made from two looks a
// second or so apart: pictures received and shown per second, kbit/s, records queued, decode
// time per picture, pictures dropped, the delay from a record's arrival to its picture, and,
// once the pictures have fallen plainly behind the recorder's pace, by how much.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace orvix {

class Session;

struct StatisticsSample {
  std::chrono::steady_clock::time_point at{};
  uint64_t videoRecords = 0;
  uint64_t mediaBytes = 0;
  uint64_t droppedRecords = 0;
  uint64_t picturesShown = 0;
  uint64_t decodeNanos = 0;
  uint64_t decodedRecords = 0;
  uint64_t delayNanos = 0;
  uint64_t delayedPictures = 0;
  int64_t behindNanos = 0;
  uint32_t recordsQueued = 0;
};

// From this lag on the delay line also says how far behind the pictures are.
inline constexpr int64_t kBehindShownFromNanos = 500000000;

StatisticsSample TakeStatisticsSample(Session& session, std::chrono::steady_clock::time_point at);

// The overlay's lines for what happened between `before` and `now` (the queue as `now` found
// it, the drops since the connection began).
std::vector<std::string> StatisticsLines(const StatisticsSample& before, const StatisticsSample& now);

}  // namespace orvix
