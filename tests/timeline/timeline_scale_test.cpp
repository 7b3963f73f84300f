#include "timeline/timeline_scale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvix {
namespace {

constexpr int64_t kFirst = 1'700'000'000;
constexpr int64_t kDays = 3 * 86400;

TEST(TimelineScale, AClickAtAFractionAsksForThatMomentToTheSecondAtEveryZoom) {
  TimelineScale scale;
  scale.SetRecording(kFirst, kFirst + kDays);
  // Widest: first + f x (last - first).
  for (const double f : {0.0, 0.25, 0.5, 0.7, 1.0}) {
    EXPECT_EQ(scale.MomentAt(f), kFirst + static_cast<int64_t>(std::llround(f * kDays))) << f;
    EXPECT_NEAR(scale.FractionOf(scale.MomentAt(f)), f, 1e-6) << f;
  }
  // Zoomed in around a quarter of the way, step by step down to two minutes: the moment under
  // the pointer stays where it is, and the mapping stays exact.
  const int64_t pivot = scale.MomentAt(0.25);
  while (scale.shownTo() - scale.shownFrom() > TimelineScale::kNarrowestSeconds) {
    scale.ZoomAround(0.25, 0.5);
    EXPECT_NEAR(static_cast<double>(scale.MomentAt(0.25)), static_cast<double>(pivot), 1.0);
    for (const double f : {0.0, 0.5, 1.0}) {
      const double span = static_cast<double>(scale.shownTo() - scale.shownFrom());
      EXPECT_EQ(scale.MomentAt(f), scale.shownFrom() + static_cast<int64_t>(std::llround(f * span)));
    }
  }
  EXPECT_EQ(scale.shownTo() - scale.shownFrom(), TimelineScale::kNarrowestSeconds);
  scale.ZoomAround(0.5, 0.1);  // no narrower
  EXPECT_EQ(scale.shownTo() - scale.shownFrom(), TimelineScale::kNarrowestSeconds);
  scale.ZoomAround(0.5, 1e9);  // no wider than the recording
  EXPECT_EQ(scale.shownFrom(), kFirst);
  EXPECT_EQ(scale.shownTo(), kFirst + kDays);
}

TEST(TimelineScale, PanAndZoomStopAtTheRecordingsEnds) {
  TimelineScale scale;
  scale.SetRecording(kFirst, kFirst + kDays);
  scale.ZoomAround(0.0, 0.01);
  EXPECT_EQ(scale.shownFrom(), kFirst);
  const int64_t span = scale.shownTo() - scale.shownFrom();
  scale.Pan(-3.0);
  EXPECT_EQ(scale.shownFrom(), kFirst);
  scale.Pan(1000.0);
  EXPECT_EQ(scale.shownTo(), kFirst + kDays);
  EXPECT_EQ(scale.shownTo() - scale.shownFrom(), span);
  EXPECT_EQ(scale.MomentAt(2.0), kFirst + kDays);  // past the right edge: the last moment
  // The same range again keeps the view; a new one opens at its widest.
  scale.SetRecording(kFirst, kFirst + kDays);
  EXPECT_EQ(scale.shownTo() - scale.shownFrom(), span);
  scale.SetRecording(kFirst, kFirst + kDays + 60);
  EXPECT_EQ(scale.shownTo() - scale.shownFrom(), kDays + 60);
}

TEST(TimelineScale, MarksAreTheShortestClockStepThatLeavesRoomForTheirLabels) {
  struct Case {
    int64_t span;
    int width;
    int64_t step;
  } cases[] = {
      {120, 880, 60},            // two minutes: every minute
      {3600, 880, 300},          // an hour on 880 pixels, 60 apart: 5 minutes
      {86400, 880, 7200},        // a day: 2 hours
      {86400, 1920, 3600},       // a day in full screen: every hour
      {30 * 86400, 880, 604800}, // a month: a week
  };
  for (const Case& c : cases) {
    TimelineScale scale;
    scale.SetRecording(kFirst, kFirst + c.span);
    EXPECT_EQ(scale.MarkStep(c.width, 60), c.step) << c.span << " s on " << c.width;
  }
}

}  // namespace
}  // namespace orvix
