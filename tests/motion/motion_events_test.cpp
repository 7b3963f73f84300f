// How pictures with motion become events: joining across short pauses, the minimum length,
// the peak and when a closed event is handed over.
#include "motion/motion_events.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvix {
namespace {

// Feed counts any share above zero as motion.
struct Fed {
  int64_t momentMs;
  double share;  // 0: no motion
};

struct Outcome {
  std::vector<MotionEvent> events;
  std::vector<int64_t> peaks;     // indexes reported as a new peak
  std::vector<int64_t> closedAt;  // index of the picture that handed an event over; -1: Finish
};

// The index of each picture is its place in the list. Each closed event is recorded with the
// picture that closed it, or -1 when Finish closed it.
Outcome Feed(MotionEvents& events, const std::vector<Fed>& pictures) {
  Outcome out;
  for (size_t i = 0; i < pictures.size(); ++i) {
    const auto index = static_cast<int64_t>(i);
    const MotionEvents::Step step =
        events.Add({index, pictures[i].momentMs, pictures[i].share, pictures[i].share > 0, {}});
    if (step.newPeak) out.peaks.push_back(index);
    if (step.closed) {
      out.events.push_back(*step.closed);
      out.closedAt.push_back(index);
    }
  }
  if (auto last = events.Finish()) {
    out.events.push_back(*last);
    out.closedAt.push_back(-1);
  }
  return out;
}

TEST(MotionEvents, RunsJoinAcrossPausesShorterThanTheGap) {
  struct Case {
    const char* name;
    std::vector<Fed> pictures;
    std::vector<std::pair<int64_t, int64_t>> spans;  // start, end of each event kept
    std::vector<int64_t> closedAt;
  } cases[] = {
      {"pause shorter than the gap joins",
       {{0, .1}, {500, .1}, {1000, 0}, {2000, 0}, {2400, .1}, {3000, .1}, {6000, 0}},
       {{0, 3000}},
       {6}},
      {"pause of the gap exactly splits",
       {{0, .1}, {500, .1}, {2500, .1}, {3000, .1}},
       {{0, 500}, {2500, 3000}},
       {2, -1}},
      {"one picture alone is a blip",
       {{0, .1}, {100, 0}, {5000, .1}, {5100, .1}, {5300, .1}},
       {{5000, 5300}},
       {-1}},
      {"a moment going back closes the event",
       {{10000, .1}, {10500, .1}, {0, 0}},
       {{10000, 10500}},
       {2}},
      {"no motion, no event", {{0, 0}, {100, 0}}, {}, {}},
  };
  for (const Case& c : cases) {
    // The cases bear out a 2000 ms join gap and a 200 ms shortest event. A pause from 500 to 2400
    // ms (1900 ms) joins, and one from 500 to 2500 ms (exactly 2000 ms) splits. A lone picture at
    // 0 has length 0 and is dropped.
    MotionEvents events(2000, 200);
    const Outcome out = Feed(events, c.pictures);
    std::vector<std::pair<int64_t, int64_t>> spans;
    for (const MotionEvent& e : out.events) spans.emplace_back(e.startMs, e.endMs);
    EXPECT_EQ(spans, c.spans) << c.name;
    EXPECT_EQ(out.closedAt, c.closedAt) << c.name;
    // Whatever the case, no event is left open after Finish.
    EXPECT_FALSE(events.open()) << c.name;
  }
}

TEST(MotionEvents, PeakIsTheFirstPictureThatMovedMost) {
  MotionEvents events(2000, 0);
  // New peaks are reported at 0 (.02), 1 (.05) and 4 (.08). Picture 3 only ties .05, so a new peak
  // must be strictly larger.
  const Outcome out = Feed(events, {{0, .02}, {100, .05}, {200, .03}, {300, .05}, {400, .08}, {500, .01}});
  ASSERT_EQ(out.events.size(), 1u);
  EXPECT_EQ(out.peaks, (std::vector<int64_t>{0, 1, 4}));
  EXPECT_EQ(out.events[0].peakIndex, 4);
  EXPECT_EQ(out.events[0].peakMs, 400);
  EXPECT_DOUBLE_EQ(out.events[0].peakShare, .08);
  // The end is 500 because the .01 share there still counts as motion.
  EXPECT_EQ(out.events[0].endMs, 500);
}

TEST(MotionEvents, MotionAfterTheGapClosesTheOldEventAndOpensANewOneAtOnce) {
  MotionEvents events(2000, 0);
  events.Add({0, 0, .1, true, {}});
  // The 5000 ms pause passes the gap, so this single Add both closes the old event and opens a new
  // one.
  const MotionEvents::Step step = events.Add({1, 5000, .02, true, {}});
  ASSERT_TRUE(step.closed);
  EXPECT_EQ(step.closed->startMs, 0);
  EXPECT_TRUE(step.newPeak) << "the new event's first picture is its peak";
  EXPECT_TRUE(events.open());
}

}  // namespace
}  // namespace orvix
