// The region an operator gives a motion search, in pixels or in per cent of the camera, read
// from its text and put on the camera once its size is known.

#include "motion/motion_region.h"

#include <gtest/gtest.h>

namespace orvix {
namespace {

TEST(MotionRegion, TextsInPixelsOrPerCentAndWhereTheyLieOnTheCamera) {
  struct Case {
    const char* text;
    bool valid;
    PixelBox on352x240;  // as RegionInCamera puts it
  };
  const Case cases[] = {
      {"10,20,100,50", true, {10, 20, 100, 50}},
      {" 10 , 20 , 100 , 50 ", true, {10, 20, 100, 50}},
      {"0%,50%,50%,50%", true, {0, 120, 176, 120}},
      {"25.5%,0%,10%,100%", true, {90, 0, 35, 240}},
      {"300,200,100,100", true, {300, 200, 52, 40}},  // reaching past the camera: cut to it
      {"10,20,100", false, {}},
      {"10,20,100,50,5", false, {}},
      {"10%,20,100,50", false, {}},  // per cent and pixels mixed
      {"60%,0%,50%,10%", false, {}},  // past the camera's right edge
      {"10,20,0,50", false, {}},
      {"-1,20,10,50", false, {}},
      {"a,b,c,d", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<MotionRegion> region = ParseMotionRegion(c.text);
    ASSERT_EQ(region.has_value(), c.valid);
    if (region) EXPECT_EQ(RegionInCamera(*region, 352, 240), c.on352x240);
  }
  EXPECT_EQ(RegionInCamera(MotionRegion{}, 352, 240), (PixelBox{0, 0, 352, 240}));  // none: the whole camera
}

}  // namespace
}  // namespace orvix
