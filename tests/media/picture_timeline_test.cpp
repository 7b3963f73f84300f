// Where pictures go on an exported file's clock: the recorder's 90 kHz stamps give the spacing
// (a rate change included), the shown second moves a picture over a gap the stamps run across,
// and a stamp that wraps or jumps back never puts a picture before the one in front of it.

#include <gtest/gtest.h>

#include <vector>

#include "media/picture_timeline.h"

namespace orvix::test {
namespace {

struct Picture {
  int64_t shownSeconds;
  uint32_t stamp;
};

TEST(PictureTimeline, StampsGiveTheSpacingAndTheShownTimeKeepsTheGaps) {
  struct Case {
    const char* what;
    std::vector<Picture> pictures;
    std::vector<int64_t> places;
  };
  const Case cases[] = {
      {"NTSC frames", {{100, 5000}, {100, 8003}, {100, 11006}}, {0, 3003, 6006}},
      {"a rate change: every other frame left out", {{100, 0}, {100, 3003}, {100, 9009}, {100, 15015}},
       {0, 3003, 9009, 15015}},
      {"stamps running straight across a 43 s gap", {{100, 0}, {100, 3003}, {143, 6006}, {143, 9009}},
       {0, 3003, 43 * 90000, 43 * 90000 + 3003}},
      {"a stamp wrapping past 2^32", {{100, 0xFFFFF000u}, {100, 0xFFFFF000u + 3003u}}, {0, 3003}},
      {"a stamp jumping back within the second", {{100, 90000}, {100, 30000}}, {0, 1}},
      {"the same stamp twice", {{100, 700}, {100, 700}}, {0, 1}},
      {"a shown time going back", {{100, 0}, {100, 3003}, {90, 6006}}, {0, 3003, 3004}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PictureTimeline timeline;
    std::vector<int64_t> places;
    for (const Picture& p : c.pictures) places.push_back(timeline.Place(p.shownSeconds, p.stamp));
    EXPECT_EQ(places, c.places);
  }
}

}  // namespace
}  // namespace orvix::test
