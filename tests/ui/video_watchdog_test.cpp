// The watchdog's rule, with its clock stepped by hand: when it fires and what clears it.

#include <gtest/gtest.h>

#include "ui/video_watchdog.h"

namespace orvix {
namespace {

using std::chrono::milliseconds;
using Change = VideoWatchdog::Change;

struct Look {
  int atMs;           // time since Watch
  uint64_t pictures;  // count of pictures shown
  bool linkUp;
  // What Look must return at that moment: kFired and kCleared come once, at the change itself, and
  // kNone at every later look until the next change.
  Change expected;
};

// One scenario: a limit, and looks made in order on one watchdog, each at a later time than the
// one before it.
struct Case {
  const char* name;
  milliseconds limit;
  std::vector<Look> looks;
};

TEST(VideoWatchdog, FiresAfterTheLimitWithoutANewPictureAndClearsWhenOneComes) {
  const std::vector<Case> cases = {
      {"fires at the limit, not before", milliseconds(3000),
       {{0, 5, true, Change::kNone}, {2999, 5, true, Change::kNone}, {3000, 5, true, Change::kFired},
        {9000, 5, true, Change::kNone}}},
      {"a new picture clears it and starts the count again", milliseconds(3000),
       {{0, 5, true, Change::kNone}, {3000, 5, true, Change::kFired}, {3100, 6, true, Change::kCleared},
        {6000, 6, true, Change::kNone}, {6100, 6, true, Change::kFired}}},
      {"pictures shown before Watch are not new ones", milliseconds(3000),
       {{2000, 9, true, Change::kNone}, {3000, 9, true, Change::kFired}}},
      {"the link going clears it without a picture", milliseconds(3000),
       {{0, 1, true, Change::kNone}, {3000, 1, true, Change::kFired}, {3100, 1, false, Change::kCleared},
        {9000, 1, false, Change::kNone}}},
      {"a limit of zero is off", milliseconds(0), {{0, 1, true, Change::kNone}, {60000, 1, true, Change::kNone}}},
  };
  for (const Case& c : cases) {
    // Every look's atMs is added to this fixed start, so each case runs on a clock that only the
    // test moves.
    auto now = VideoWatchdog::Clock::time_point{} + std::chrono::hours(1);
    const auto start = now;
    // The watchdog reads the time through this lambda, which captures now by reference, so
    // assigning now steps the watchdog's clock.
    VideoWatchdog watchdog(c.limit, [&] { return now; });
    watchdog.Watch();
    for (const Look& look : c.looks) {
      now = start + milliseconds(look.atMs);
      EXPECT_EQ(watchdog.Look(look.pictures, look.linkUp), look.expected) << c.name << ", at " << look.atMs << " ms";
    }
  }
}

TEST(VideoWatchdog, UnwatchClearsAndWatchStartsTheCountAfresh) {
  auto now = VideoWatchdog::Clock::time_point{} + std::chrono::hours(1);
  VideoWatchdog watchdog(milliseconds(3000), [&] { return now; });
  watchdog.Watch();
  // Looks once before the clock moves, so that the count of 1 is already seen when the limit is
  // reached.
  watchdog.Look(1, true);
  now += milliseconds(3000);
  ASSERT_EQ(watchdog.Look(1, true), Change::kFired);
  watchdog.Unwatch();
  // After Unwatch, the next Look reports kCleared for the earlier firing, even with the link up
  // and no new picture.
  EXPECT_EQ(watchdog.Look(1, true), Change::kCleared);
  now += milliseconds(60000);
  EXPECT_EQ(watchdog.Look(1, true), Change::kNone) << "not watching";
  watchdog.Watch();
  now += milliseconds(2999);
  // Watch starts the count again, so the 60000 ms spent unwatched do not count: it fires 3000 ms
  // after Watch and not one millisecond sooner.
  EXPECT_EQ(watchdog.Look(1, true), Change::kNone);
  now += milliseconds(1);
  EXPECT_EQ(watchdog.Look(1, true), Change::kFired);
}

}  // namespace
}  // namespace orvix
