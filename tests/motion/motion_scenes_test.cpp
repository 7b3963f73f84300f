// What the detector must find and what it must let pass, on made-up 352 x 240 quadrants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "motion/motion_detector.h"
#include "tests/motion/motion_run.h"
#include "tests/motion/synthetic_scene.h"

namespace orvix::test {
namespace {

constexpr int kWidth = 352;
constexpr int kHeight = 240;
constexpr int kRate = 10;  // pictures a second
constexpr int64_t kPictureMs = 1000 / kRate;

// A 40 x 40 box that appears at 6 s on the left, crosses to the right at 40 pixels a second
// and is gone at 12 s.
void CrossingBox(SyntheticScene& scene, int64_t momentMs, int y = 100) {
  if (momentMs >= 6000 && momentMs < 12000) scene.Box(20 + static_cast<int>((momentMs - 6000) * 40 / 1000), y, 40, 40);
}

TEST(MotionScenes, BoxThatCrossesIsOneEventWithItsPeakKept) {
  // The same scene at each size a camera comes in: the box is 1.9% of the picture and crosses
  // a third of it in 6 s.
  for (const auto& dimensions : {std::pair{352, 240}, std::pair{704, 480}, std::pair{1920, 1080}}) {
    // Named copies: a lambda may not capture a structured binding.
    const int width = dimensions.first, height = dimensions.second;
    const int box = static_cast<int>(std::lround(std::sqrt(0.019 * width * height)));
    const int top = height * 100 / 240;
    const auto left = [&](int64_t t) { return width / 16 + static_cast<int>((t - 6000) * (width / 3) / 6000); };
    SyntheticScene scene(width, height);
    MotionDetector detector;
    const MotionRun run = RunScene(detector, kRate, 16000, [&](int64_t t) {
      scene.Begin();
      if (t >= 6000 && t < 12000) scene.Box(left(t), top, box, box);
      return scene.Take();
    });
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    ASSERT_EQ(run.events.size(), 1u) << size;
    const MotionEvent& event = run.events[0];
    EXPECT_NEAR(event.startMs, 6000, kPictureMs) << size;
    EXPECT_NEAR(event.endMs, 12000, 2 * kPictureMs) << size;
    EXPECT_EQ(run.closedBeforeFinish, 1) << size << ": closed once the join gap had passed, not only at the end";
    // Blocks the box only partly covers count whole.
    EXPECT_GT(event.peakShare, 0.015) << size;
    EXPECT_LT(event.peakShare, 0.05) << size;
    EXPECT_EQ(event.peakMs, event.peakIndex * kPictureMs) << size;
    ASSERT_FALSE(run.peakReports.empty()) << size;
    EXPECT_EQ(run.peakReports.back(), event.peakIndex) << size << ": the caller was told which picture to keep";
    EXPECT_DOUBLE_EQ(run.shares[static_cast<size_t>(event.peakIndex)], event.peakShare) << size;
    // The outline holds the box as it was at the peak, and not much more.
    const int side = detector.grid().side();
    const PixelBox& outline = event.peakBox;
    EXPECT_LE(outline.x, left(event.peakMs)) << size;
    EXPECT_GE(outline.x + outline.width, left(event.peakMs) + box) << size;
    EXPECT_LE(outline.y, top) << size;
    EXPECT_GE(outline.y + outline.height, top + box) << size;
    EXPECT_LE(outline.width, box + 3 * side) << size;
  }
}

TEST(MotionScenes, OnlyTheCamerasOwnQuadrantIsRead) {
  // A 704 x 480 group picture; the camera watched is its upper-right quadrant, handed over as
  // a view into the group with the group's stride.
  struct Case {
    const char* name;
    int boxX, boxY;  // in the group picture
    size_t events;
  } cases[] = {
      {"box low in the quadrant", 352 + 100, 170, 1},
      {"box in the quadrant to the left", 100, 100, 0},
      {"box in the quadrant below", 352 + 100, 240 + 100, 0},
  };
  for (const Case& c : cases) {
    SyntheticScene group(704, 480);
    MotionDetector detector;
    const MotionRun run = RunScene(detector, kRate, 12000, [&](int64_t t) {
      group.Begin();
      if (t >= 5000 && t < 8000) group.Box(c.boxX + static_cast<int>((t - 5000) / 50), c.boxY, 50, 50);
      const LumaView whole = group.Take();
      return LumaView{whole.pixels + 352, 352, 240, whole.stride};
    });
    EXPECT_EQ(run.events.size(), c.events) << c.name;
    EXPECT_EQ(detector.grid().width(), 352) << c.name;
  }
}

TEST(MotionScenes, LightChangesNoiseAndFlickerAreNotMotion) {
  struct Case {
    std::string name;
    int64_t durationMs;
    std::function<void(SyntheticScene&, int64_t)> draw;
    int sensitivity = 5;
  } cases[] = {
      {"light rising and falling over the whole picture", 60000,
       [](SyntheticScene& s, int64_t t) {
         // Dusk and dawn at speed: 30 s from dark to bright, in gain and in offset.
         const float phase = static_cast<float>(std::max<int64_t>(t - 5000, 0) % 60000) / 30000.0f;
         const float level = phase < 1.0f ? phase : 2.0f - phase;
         s.Begin(0.75f + 0.5f * level, -25.0f + 50.0f * level);
       }},
      {"exposure swinging up and down by 60 steps every 4 s", 40000,
       [](SyntheticScene& s, int64_t t) {
         const float phase = static_cast<float>(std::max<int64_t>(t - 5000, 0) % 4000) / 2000.0f;
         const float level = phase < 1.0f ? phase : 2.0f - phase;
         s.Begin(0.97f + 0.06f * level, -30.0f + 60.0f * level);
       }},
      {"sensor noise alone for five minutes", 300000, [](SyntheticScene& s, int64_t) { s.Begin(); }},
      {"sensor noise alone at the highest sensitivity", 120000, [](SyntheticScene& s, int64_t) { s.Begin(); }, 10},
      {"a seconds digit and a blinking marker", 120000,
       [](SyntheticScene& s, int64_t t) {
         s.Begin();
         s.Digit(300, 10, 24, 40, static_cast<int>(t / 1000));
         if ((t / 1000) % 2 == 0) s.Fill(260, 16, 32, 32, 230.0f);
       }},
  };
  for (const Case& c : cases) {
    SyntheticScene scene(kWidth, kHeight);
    MotionSettings settings;
    settings.sensitivity = c.sensitivity;
    MotionDetector detector(settings);
    const MotionRun run = RunScene(detector, kRate, c.durationMs, [&](int64_t t) {
      c.draw(scene, t);
      return scene.Take();
    });
    EXPECT_TRUE(run.events.empty()) << c.name << ": " << run.events.size() << " events, the first at "
                                    << (run.events.empty() ? 0 : run.events[0].startMs) << " ms";
    EXPECT_LT(run.largestShare, detector.settings().smallestObjectShare) << c.name;
  }
}

TEST(MotionScenes, FlickeringSpotDoesNotHideMotionElsewhere) {
  SyntheticScene scene(kWidth, kHeight);
  MotionDetector detector;
  const MotionRun run = RunScene(detector, kRate, 40000, [&](int64_t t) {
    scene.Begin();
    scene.Digit(300, 10, 24, 40, static_cast<int>(t / 1000));
    CrossingBox(scene, t - 20000);
    return scene.Take();
  });
  ASSERT_EQ(run.events.size(), 1u);
  EXPECT_NEAR(run.events[0].startMs, 26000, kPictureMs);
}

TEST(MotionScenes, MarkerThatStartsBlinkingLaterIsLearnedWithinSeconds) {
  // A 32 x 32 marker blinking once a second from 20 s on (1.2% of the picture): its first
  // blinks are a change in the scene, then the detector takes it for flicker.
  SyntheticScene scene(kWidth, kHeight);
  MotionDetector detector;
  const MotionRun run = RunScene(detector, kRate, 90000, [&](int64_t t) {
    scene.Begin();
    if (t >= 20000 && (t / 1000) % 2 == 0) scene.Fill(260, 16, 32, 32, 230.0f);
    return scene.Take();
  });
  ASSERT_EQ(run.events.size(), 1u);
  EXPECT_NEAR(run.events[0].startMs, 20000, kPictureMs);
  EXPECT_LT(run.events[0].endMs, 20000 + 20000);
}

TEST(MotionScenes, PathCrossedEverySixSecondsIsNotTakenForFlicker) {
  SyntheticScene scene(kWidth, kHeight);
  MotionDetector detector;
  const MotionRun run = RunScene(detector, kRate, 125000, [&](int64_t t) {
    scene.Begin();
    const int64_t intoPass = (t - 5000) % 6000;
    if (t >= 5000 && intoPass < 3000) scene.Box(20 + static_cast<int>(intoPass / 10), 100, 40, 40);
    return scene.Take();
  });
  EXPECT_EQ(run.events.size(), 20u);
  for (const MotionEvent& event : run.events) EXPECT_GT(event.peakShare, 0.01) << "pass at " << event.startMs;
}

TEST(MotionScenes, OnlyTheRegionIsWatched) {
  struct Case {
    const char* name;
    PixelBox region;
    size_t events;
  } cases[] = {
      {"box in the lower half, region the upper half", {0, 0, kWidth, 120}, 0},
      {"box in the lower half, region the lower half", {0, 120, kWidth, 120}, 1},
      {"region reaching out of the picture", {-50, 120, kWidth + 100, 500}, 1},
  };
  for (const Case& c : cases) {
    SyntheticScene scene(kWidth, kHeight);
    MotionSettings settings;
    settings.region = c.region;
    MotionDetector detector(settings);
    const MotionRun run = RunScene(detector, kRate, 16000, [&](int64_t t) {
      scene.Begin();
      CrossingBox(scene, t, 170);
      return scene.Take();
    });
    EXPECT_EQ(run.events.size(), c.events) << c.name;
    for (const MotionEvent& event : run.events) {
      EXPECT_GE(event.peakBox.y, 120) << c.name << ": the outline stays inside the region";
      // Share of a region half the picture: about twice the box's share of the picture.
      EXPECT_GT(event.peakShare, 0.03) << c.name;
    }
  }
}

TEST(MotionScenes, SensitivityDecidesAboutFaintObjects) {
  struct Case {
    int sensitivity;
    float contrast;  // luma steps the box is brighter than what it passes over
    size_t events;
  } cases[] = {
      {10, 4.0f, 1}, {5, 4.0f, 0}, {5, 15.0f, 1}, {1, 10.0f, 0}, {1, 40.0f, 1},
  };
  for (const Case& c : cases) {
    SyntheticScene scene(kWidth, kHeight);
    MotionSettings settings;
    settings.sensitivity = c.sensitivity;
    MotionDetector detector(settings);
    const MotionRun run = RunScene(detector, kRate, 20000, [&](int64_t t) {
      scene.Begin();
      if (t >= 6000 && t < 12000) scene.Brighten(20 + static_cast<int>((t - 6000) * 40 / 1000), 100, 40, 40, c.contrast);
      return scene.Take();
    });
    EXPECT_EQ(run.events.size(), c.events) << "sensitivity " << c.sensitivity << ", contrast " << c.contrast;
  }
}

}  // namespace
}  // namespace orvix::test
