// How far the pictures shown are behind the recorder's pace: none on a link that keeps up,
// growing on one slower than the stream, and unchanged by jumps and the wrap of the stamps.

#include <gtest/gtest.h>

#include <vector>

#include "media/pace_lag.h"

namespace orvix {
namespace {

constexpr uint32_t kFrameTicks = 3003;          // NTSC
constexpr int64_t kFrameNanos = 33'366'667;     // 3003 ticks at 90 kHz
constexpr int64_t kMs = 1'000'000;

struct Step {
  int64_t stampStep;   // ticks since the last picture (may go back)
  int64_t shownAfter;  // nanoseconds since the last picture
};

struct LagRow {
  const char* name;
  uint32_t firstStamp;
  std::vector<Step> steps;
  int64_t lagMs;  // after the last step, within a millisecond
};

const LagRow kRows[] = {
    {"KeepsUp", 1000, std::vector<Step>(90, {kFrameTicks, kFrameNanos}), 0},
    // A picture a second for a stream of 29.97: each one adds what the link lost.
    {"SlowLink", 1000, std::vector<Step>(5, {kFrameTicks, 1000 * kMs}), 5000 - 167},
    {"StampsWrap", 0xFFFFFFFFu - 4000, std::vector<Step>(10, {kFrameTicks, kFrameNanos}), 0},
    {"JumpBack", 1000, {{kFrameTicks, kFrameNanos}, {-900000, 200 * kMs}, {kFrameTicks, kFrameNanos}}, 0},
    {"JumpAheadAnHour", 1000, {{3600LL * 90000, 40 * kMs}, {kFrameTicks, kFrameNanos}}, 0},
    {"LateThenAJump", 1000, {{kFrameTicks, 500 * kMs}, {-90000, 10 * kMs}}, 500 - 33},
};

void PrintTo(const LagRow& row, std::ostream* out) { *out << row.name; }

class PaceLagRows : public testing::TestWithParam<LagRow> {};

TEST_P(PaceLagRows, LagAfterTheLastPicture) {
  const LagRow& row = GetParam();
  PaceLag lag;
  int64_t now = 5'000'000'000;
  uint32_t stamp = row.firstStamp;
  EXPECT_EQ(lag.Picture(stamp, now), 0);
  int64_t last = 0;
  for (const Step& s : row.steps) {
    stamp += static_cast<uint32_t>(s.stampStep);
    now += s.shownAfter;
    last = lag.Picture(stamp, now);
  }
  EXPECT_NEAR(static_cast<double>(last) / kMs, static_cast<double>(row.lagMs), 1.0);

  // A new connection starts from no lag.
  lag.Restart();
  EXPECT_EQ(lag.Picture(12345, now + 1000 * kMs), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, PaceLagRows, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<LagRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvix
