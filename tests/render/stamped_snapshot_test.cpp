// The display's picture and the time stamp drawn on it, taken together: a frame submitted but
// not yet drawn does not lend its stamp to the picture still showing the frame before it.

#include <gtest/gtest.h>

#include "render/display_manager.h"
#include "tests/render/display_test_support.h"
#include "tests/render/marked_frame.h"

namespace orvix {
namespace {

constexpr DateTimeRecord kFirst{2009, 11, 0, 1, 1, 0, 0, 0};
constexpr DateTimeRecord kSecond{2009, 11, 0, 1, 1, 0, 1, 0};

class StampedSnapshot : public test::FourPaneDisplayTest {};

TEST_F(StampedSnapshot, TheStampIsTheOneDrawnWithThePicture) {
  EXPECT_FALSE(display.StampedSnapshot().stamp) << "no frame yet";

  const test::MarkedFrame frame = test::BuildMarkedFrame(704, 480);
  ASSERT_EQ(display.SubmitFrame(frame.header, frame.pixels.data(), kFirst), 15u);
  EXPECT_FALSE(display.StampedSnapshot().stamp) << "submitted, not drawn";
  display.Draw(15);
  const DisplayManager::StampedPicture first = display.StampedSnapshot();
  ASSERT_TRUE(first.stamp);
  EXPECT_EQ(*first.stamp, kFirst);
  EXPECT_EQ(first.picture.size(), QSize(640, 480));

  ASSERT_EQ(display.SubmitFrame(frame.header, frame.pixels.data(), kSecond), 15u);
  EXPECT_EQ(display.StampedSnapshot().stamp, kFirst) << "the picture still shows the first frame";
  display.Draw(15);
  EXPECT_EQ(display.StampedSnapshot().stamp, kSecond);

  display.Reset(true);  // grey again, no stamp
  EXPECT_FALSE(display.StampedSnapshot().stamp);
}

}  // namespace
}  // namespace orvix
