/*
 * Checks how PlayedSpans turns shown seconds into seen spans and leaps. Spans are half-open:
 * seconds 100 to 102 come out as {100, 103}. A leap is noted only when a picture that continues
 * the stream lands ahead of the next second; a picture that does not continue, or one that goes
 * back, starts a new span with no leap. Take hands over the leaps once, while the run still going
 * on is handed over again.
 */
#include "media/played_spans.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvix {
namespace {

using Spans = std::vector<PlayedSpans::Span>;

TEST(PlayedSpans, RunsOfShownSecondsAndLeapsWithinOneStreamOnly) {
  struct Shown {
    int64_t second;
    bool continues;
  };
  struct Case {
    const char* name;
    std::vector<Shown> shown;
    Spans seen;
    Spans leaps;
  } cases[] = {
      {"thirty pictures a second, on", {{100, false}, {100, true}, {101, true}, {102, true}}, {{100, 103}}, {}},
      {"a leap in the stream", {{100, false}, {101, true}, {160, true}, {161, true}}, {{100, 102}, {160, 162}}, {{101, 160}}},
      {"a search's landing is no leap", {{100, false}, {101, true}, {160, false}}, {{100, 102}, {160, 161}}, {}},
      {"backward (a step back) is no leap", {{100, false}, {90, true}}, {{100, 101}, {90, 91}}, {}},
  };
  // In "a leap in the stream", 101 then 160 gives the leap {101, 160}, from the last second shown
  // to the new one.
  for (const Case& c : cases) {
    PlayedSpans played;
    for (const Shown& s : c.shown) played.Shown(s.second, s.continues);
    const PlayedSpans::Noted noted = played.Take();
    EXPECT_EQ(noted.seen, c.seen) << c.name;
    EXPECT_EQ(noted.leaps, c.leaps) << c.name;
  }
}

// The first Take gets {100, 102} while that run is still open; the second gets it grown to {100,
// 103}.
TEST(PlayedSpans, TheRunGoingOnIsTakenAgainUntilItEndsAndWhatWasTakenIsNot) {
  PlayedSpans played;
  played.Shown(100, false);
  played.Shown(101, true);
  EXPECT_EQ(played.Take().seen, (Spans{{100, 102}}));
  played.Shown(102, true);
  played.Shown(200, true);
  const PlayedSpans::Noted noted = played.Take();
  EXPECT_EQ(noted.seen, (Spans{{100, 103}, {200, 201}}));
  EXPECT_EQ(noted.leaps, (Spans{{102, 200}}));
  EXPECT_TRUE(played.Take().leaps.empty());
}

}  // namespace
}  // namespace orvix
