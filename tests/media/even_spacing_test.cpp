#include "media/even_spacing.h"

#include <gtest/gtest.h>

namespace orvix {
namespace {

constexpr float kNtscFrameMs = 3003.0f / 90.0f;
constexpr float kFade = 0.998f;  // the slowest decode fades by this a picture

// Each row: the speed and frame interval, the decodes taken before (their slowest sets the
// floor), then the picture's own decode and the hold it gets.
struct HoldCase {
  const char* name;
  float speed;
  float frameMs;
  float earlierDecodeMs;
  float tookMs;
  float holdMs;
};

TEST(EvenSpacing, EveryPictureIsShownTheSameLeadAfterItsRecordWasTaken) {
  const HoldCase cases[] = {
      {"real time holds nothing", 1.0f, kNtscFrameMs, 20.0f, 2.0f, 0.0f},
      {"faster holds nothing", 4.0f, kNtscFrameMs, 20.0f, 2.0f, 0.0f},
      {"1/2x NTSC: half the interval", 0.5f, kNtscFrameMs, 3.0f, 2.0f, kNtscFrameMs - 2.0f},
      {"1/4x: the longest lead", 0.25f, kNtscFrameMs, 3.0f, 2.0f, EvenSpacing::kMaxLeadMs - 2.0f},
      {"a slow key frame is held less", 0.25f, kNtscFrameMs, 3.0f, 30.0f, EvenSpacing::kMaxLeadMs - 30.0f},
      {"one slower than the lead is shown at once", 0.25f, kNtscFrameMs, 3.0f, 55.0f, 0.0f},
      // 60 pictures a second at 1/2x: half the interval is short, the slowest decode sets it.
      {"slow decodes set the floor", 0.5f, 1000.0f / 60.0f, 12.0f, 2.0f, 2 * 12.0f * kFade + 1.0f - 2.0f},
      {"no interval known yet", 0.5f, 0.0f, 3.0f, 2.0f, 2 * 3.0f * kFade + 1.0f - 2.0f},
  };
  for (const HoldCase& c : cases) {
    EvenSpacing spacing;
    spacing.HoldMs(c.earlierDecodeMs, c.speed, c.frameMs);
    EXPECT_NEAR(spacing.HoldMs(c.tookMs, c.speed, c.frameMs), c.holdMs, 1e-3f) << c.name;
  }
}

TEST(EvenSpacing, OneSlowDecodeFadesAndIsFollowedAtEverySpeed) {
  EvenSpacing spacing;
  spacing.HoldMs(12.0f, 2.0f, kNtscFrameMs);  // seen while faster than real time
  EXPECT_FLOAT_EQ(spacing.slowestDecodeMs(), 12.0f);
  for (int i = 0; i < 1000; ++i) spacing.HoldMs(1.0f, 0.5f, kNtscFrameMs);
  EXPECT_LT(spacing.slowestDecodeMs(), 12.0f * 0.2f);
  EXPECT_GE(spacing.slowestDecodeMs(), 1.0f);
}

}  // namespace
}  // namespace orvix
