/*
 * Checks that PosToPixel and PixelToPos map positions to pixel centres and back, truncating in
 * between. It also checks that they return a fixed value instead of dividing when the range or the
 * travel is zero.
 */
#include "ui/slider_geometry.h"

#include <gtest/gtest.h>

namespace orvix {
namespace {

TEST(SliderGeometry, PositionsAndPixelsMapBothWays) {
  const SliderGeometry bar{0, 100, 648, 16};
  struct Case {
    int position, centre;
  };
  for (const Case c : {Case{0, 8}, Case{50, 324}, Case{100, 640}}) {
    EXPECT_EQ(PosToPixel(bar, c.position), c.centre) << c.position;
    EXPECT_EQ(PixelToPos(bar, c.centre), c.position) << c.centre;
  }
  // Worked through: (330 - 8) * 100 / 632 is 50.9, which comes back as 50.
  EXPECT_EQ(PixelToPos(bar, 330), 50);  // truncates toward zero
  const SliderGeometry offset{-50, 50, 208, 8};
  EXPECT_EQ(PosToPixel(offset, -50), 4);
  EXPECT_EQ(PixelToPos(offset, 204), 50);
}

TEST(SliderGeometry, EmptyRangeOrNoTravelDoesNotDivideByZero) {
  EXPECT_EQ(PosToPixel({7, 7, 100, 10}, 7), 5);
  EXPECT_EQ(PixelToPos({7, 7, 100, 10}, 60), 7);
  EXPECT_EQ(PixelToPos({0, 100, 10, 10}, 5), 0);
}

}  // namespace
}  // namespace orvix
