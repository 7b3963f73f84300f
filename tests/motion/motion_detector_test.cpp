// The detector over a run of pictures: passes joined or apart, an object that stays, a change
// of picture size, unusable pictures, and no allocation per picture.
#include "motion/motion_detector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/motion/motion_run.h"
#include "tests/support/thread_sanitizer.h"
#include "tests/motion/synthetic_scene.h"

// Counts every allocation the test program makes, so a test can tell that feeding pictures
// makes none. Not under ThreadSanitizer, whose runtime brings its own operator new.
#define ORVIX_COUNTS_ALLOCATIONS (!ORVIX_THREAD_SANITIZER)

namespace {
std::atomic<long> allocations{0};
}  // namespace

#if ORVIX_COUNTS_ALLOCATIONS
void* operator new(size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#endif

namespace orvix::test {
namespace {

constexpr int kRate = 10;

// A 48 x 48 box crossing from the left at 80 pixels a second, starting at startMs, for 3 s.
void Pass(SyntheticScene& scene, int64_t momentMs, int64_t startMs) {
  if (momentMs >= startMs && momentMs < startMs + 3000) {
    scene.Box(10 + static_cast<int>((momentMs - startMs) * 80 / 1000), 90, 48, 48);
  }
}

TEST(MotionDetector, TwoPassesAreOneEventOnlyWhenThePauseIsShorterThanTheJoinGap) {
  struct Case {
    int64_t pauseMs;
    size_t events;
  } cases[] = {{1000, 1}, {4000, 2}};
  for (const Case& c : cases) {
    SyntheticScene scene(352, 240, 7);
    MotionDetector detector;  // join gap 2 s
    const int64_t secondStart = 5000 + 3000 + c.pauseMs;
    const MotionRun run = RunScene(detector, kRate, secondStart + 6000, [&](int64_t t) {
      scene.Begin();
      Pass(scene, t, 5000);
      Pass(scene, t, secondStart);
      return scene.Take();
    });
    ASSERT_EQ(run.events.size(), c.events) << "pause " << c.pauseMs << " ms";
    EXPECT_NEAR(run.events.front().startMs, 5000, 100);
    EXPECT_NEAR(run.events.back().endMs, secondStart + 3000, 200);
  }
}

TEST(MotionDetector, ObjectThatArrivesAndStaysIsOneEventAtItsArrival) {
  SyntheticScene scene(352, 240, 3);
  MotionDetector detector;
  const MotionRun run = RunScene(detector, kRate, 90000, [&](int64_t t) {
    scene.Begin();
    // Slides in from the left edge for a second and a half, then stays.
    if (t >= 5000) scene.Box(static_cast<int>(std::min<int64_t>(100, -60 + (t - 5000) * 160 / 1500)), 80, 60, 40);
    return scene.Take();
  });
  // Its arrival is the event; once it holds still nothing moves any more, and when it is
  // taken into the background later nothing moves either.
  ASSERT_EQ(run.events.size(), 1u);
  EXPECT_NEAR(run.events[0].startMs, 5000, 100);
  EXPECT_GE(run.events[0].endMs, 5000 + 1000);
  EXPECT_LE(run.events[0].endMs, 5000 + 1500 + 1000);
  EXPECT_EQ(run.shares.back(), 0.0);
}

TEST(MotionDetector, NewSizeGapOrMomentGoingBackStartsLearningAgain) {
  // 8 s of one scene, then 12 s of another (a different texture) after the change; the second
  // part would be all motion if judged against what the first part taught.
  struct Case {
    const char* name;
    int secondWidth, secondHeight;
    int64_t secondStartMs;  // the moment of the first picture after the change
  } cases[] = {
      {"new picture size", 352, 240, 8000},
      {"gap of a minute in the recording", 176, 120, 68000},
      {"moments going back", 176, 120, 1000},
  };
  for (const Case& c : cases) {
    SyntheticScene first(176, 120, 5);
    SyntheticScene second(c.secondWidth, c.secondHeight, 6);
    MotionDetector detector;  // 2 s of warm-up
    std::vector<bool> learning;
    size_t events = 0;
    for (int i = 0; i < 200; ++i) {
      const bool before = i < 80;
      const int64_t momentMs = before ? i * 100 : c.secondStartMs + (i - 80) * 100;
      const MotionVerdict verdict = detector.Feed((before ? first : second).Begin().Take(), momentMs);
      learning.push_back(verdict.learning);
      events += verdict.closed.has_value();
    }
    events += detector.Finish().has_value();
    EXPECT_EQ(events, 0u) << c.name << ": a new scene, not motion";
    EXPECT_EQ(detector.grid().width(), c.secondWidth) << c.name;
    EXPECT_EQ(std::count(learning.begin(), learning.begin() + 80, true), 20) << c.name;
    EXPECT_EQ(std::count(learning.begin() + 80, learning.end(), true), 20) << c.name;
    EXPECT_TRUE(learning[80]) << c.name;
  }
}

TEST(MotionDetector, UnusablePicturesAreSkippedButCounted) {
  SyntheticScene scene(176, 120);
  MotionSettings settings;
  settings.warmUpMs = 0;
  settings.minimumEventMs = 0;
  MotionDetector detector(settings);
  const uint8_t pixel = 0;
  const LumaView unusable[] = {{nullptr, 176, 120, 176}, {&pixel, 0, 120, 176}, {&pixel, 176, 120, 100}};
  for (const LumaView& luma : unusable) EXPECT_FALSE(detector.Feed(luma, 0).judged);
  EXPECT_TRUE(detector.Feed(scene.Begin().Take(), 0).judged);
  const MotionVerdict moved = detector.Feed(scene.Begin().Box(60, 40, 40, 40).Take(), 100);
  EXPECT_TRUE(moved.hasMotion);
  EXPECT_TRUE(moved.newPeak);
  const auto event = detector.Finish();
  ASSERT_TRUE(event);
  EXPECT_EQ(event->peakIndex, 4) << "the peak's place among all the pictures fed, unusable ones too";
}

TEST(MotionDetector, FeedingAllocatesNothingAfterTheFirstPicture) {
  if (!ORVIX_COUNTS_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted under the thread sanitizer";
  for (int width : {352, 1920}) {
    const int height = width == 352 ? 240 : 1080;
    SyntheticScene scene(width, height, 9);
    const LumaView still = scene.Begin().Take();
    std::vector<uint8_t> a(still.pixels, still.pixels + width * height);
    const LumaView moved = scene.Begin().Box(width / 4, height / 4, width / 3, height / 3).Take();
    std::vector<uint8_t> b(moved.pixels, moved.pixels + width * height);
    MotionSettings settings;
    settings.warmUpMs = 300;
    settings.minimumEventMs = 0;
    MotionDetector detector(settings);
    detector.Feed({a.data(), width, height, width}, 0);
    const long before = allocations.load();
    bool sawEvent = false;
    for (int i = 1; i < 60; ++i) {
      const bool boxShown = (i / 10) % 2 == 1;
      const MotionVerdict verdict = detector.Feed({boxShown ? b.data() : a.data(), width, height, width}, i * 100);
      sawEvent |= verdict.hasMotion;
      if (i == 30) detector.SetRegion({0, 0, width / 2, height / 2});
    }
    EXPECT_EQ(allocations.load() - before, 0) << width;
    EXPECT_TRUE(sawEvent) << width << ": the run did reach judging and events";
  }
}

}  // namespace
}  // namespace orvix::test
