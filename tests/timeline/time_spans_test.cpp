/*
 * Tests TimeSpans as a sorted set of half-open spans of seconds. Add merges spans that touch or
 * overlap and drops empty or backward ones, Remove cuts holes, Within returns clipped copies
 * without changing the set, and KeepWithin trims the set itself.
 */
#include "timeline/time_spans.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvix {
namespace {

using Spans = std::vector<TimeSpans::Span>;

TEST(TimeSpans, AddedSpansMergeWhenTheyTouchOrOverlap) {
  struct Case {
    const char* name;
    Spans added;
    Spans kept;
  } cases[] = {
      {"apart stay apart, sorted", {{20, 30}, {0, 10}}, {{0, 10}, {20, 30}}},
      {"touching become one", {{0, 10}, {10, 20}}, {{0, 20}}},
      {"one over several", {{0, 5}, {10, 15}, {20, 25}, {3, 22}}, {{0, 25}}},
      {"inside changes nothing", {{0, 100}, {10, 20}}, {{0, 100}}},
      {"empty and backward are nothing", {{5, 5}, {9, 3}}, {}},
      {"seconds one by one", {{1, 2}, {3, 4}, {2, 3}}, {{1, 4}}},
  };
  for (const Case& c : cases) {
    TimeSpans spans;
    // Spans go in in the case's order, so in "seconds one by one" the {2, 3} added last bridges
    // {1, 2} and {3, 4} into {1, 4}.
    for (const auto& s : c.added) spans.Add(s.from, s.to);
    EXPECT_EQ(spans.spans(), c.kept) << c.name;
  }
}

TEST(TimeSpans, RemoveCutsAndWithinClips) {
  TimeSpans spans;
  spans.Add(0, 100);
  spans.Add(200, 300);
  spans.Remove(50, 60);
  spans.Remove(250, 400);
  EXPECT_EQ(spans.spans(), (Spans{{0, 50}, {60, 100}, {200, 250}}));
  EXPECT_EQ(spans.Within(40, 210), (Spans{{40, 50}, {60, 100}, {200, 210}}));
  EXPECT_TRUE(spans.Contains(0));
  EXPECT_TRUE(spans.Contains(49));
  // Ends are exclusive: Remove(50, 60) left {0, 50}, which holds 49 but not 50.
  EXPECT_FALSE(spans.Contains(50));
  EXPECT_TRUE(spans.Contains(60));
  EXPECT_FALSE(spans.Contains(250));
  spans.KeepWithin(70, 220);
  EXPECT_EQ(spans.spans(), (Spans{{70, 100}, {200, 220}}));
}

}  // namespace
}  // namespace orvix
