// The statistics overlay's arithmetic: rates over the time between two looks, averages per
// picture, and totals that start again with a new connection.

#include <gtest/gtest.h>

#include "session/statistics_sample.h"

namespace orvix {
namespace {

using std::chrono::milliseconds;

TEST(StatisticsLines, RatesAndAveragesBetweenTwoLooks) {
  StatisticsSample before;
  before.at = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  before.videoRecords = 100;
  before.picturesShown = 90;
  before.mediaBytes = 1'000'000;
  before.decodeNanos = 50'000'000;
  before.decodedRecords = 100;
  before.delayNanos = 900'000'000;
  before.delayedPictures = 90;
  StatisticsSample now = before;
  now.at = before.at + milliseconds(2000);
  now.videoRecords = 160;   // 30 a second
  now.picturesShown = 148;  // 29 a second
  now.mediaBytes = 1'250'000;  // 1,000 kbit/s
  now.decodeNanos = 50'000'000 + 60 * 2'500'000;  // 2.5 ms each
  now.decodedRecords = 160;
  now.delayNanos = 900'000'000 + 58ull * 40'000'000;  // 40 ms each
  now.delayedPictures = 148;
  now.droppedRecords = 7;
  now.recordsQueued = 3;
  EXPECT_EQ(StatisticsLines(before, now),
            (std::vector<std::string>{"RECEIVED 30.0/S  SHOWN 29.0/S", "1000 KBIT/S  QUEUED 3",
                                      "DECODE 2.50 MS  DROPPED 7", "DELAY 40.0 MS"}));

  // A new connection counts from zero again: the totals below the earlier look are counted
  // whole, never as a huge wrapped-around difference; nothing decoded shows 0, not a division.
  StatisticsSample fresh;
  fresh.at = now.at + milliseconds(1000);
  fresh.videoRecords = 25;
  fresh.picturesShown = 25;
  EXPECT_EQ(StatisticsLines(now, fresh),
            (std::vector<std::string>{"RECEIVED 25.0/S  SHOWN 25.0/S", "0 KBIT/S  QUEUED 0",
                                      "DECODE 0.00 MS  DROPPED 0", "DELAY 0.0 MS"}));
}

// The delay line says how far behind the recorder's pace the pictures are once that is plain,
// and stays as it was while a healthy link wavers around the pace.
TEST(StatisticsLines, BehindThePaceToldOnceItIsPlain) {
  StatisticsSample before;
  before.at = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  StatisticsSample now = before;
  now.at = before.at + milliseconds(1000);
  now.delayNanos = 30 * 42'000'000;
  now.delayedPictures = 30;
  const struct {
    int64_t behindNanos;
    const char* line;
  } cases[] = {
      {-20'000'000, "DELAY 42.0 MS"},
      {0, "DELAY 42.0 MS"},
      {kBehindShownFromNanos - 1, "DELAY 42.0 MS"},
      {kBehindShownFromNanos, "DELAY 42.0 MS  BEHIND 0.5 S"},
      {12'340'000'000, "DELAY 42.0 MS  BEHIND 12.3 S"},
  };
  for (const auto& c : cases) {
    now.behindNanos = c.behindNanos;
    EXPECT_EQ(StatisticsLines(before, now).back(), c.line) << c.behindNanos;
  }
}

}  // namespace
}  // namespace orvix
