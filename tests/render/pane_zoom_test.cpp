// Digital zoom: the arithmetic that keeps the picture point under the cursor, and the display
// stretching only the zoomed camera's part over its pane, leaving the other panes and the
// overlay alone; the camera's own picture; the display at a new size.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include "render/display_manager.h"
#include "render/pane_zoom.h"
#include "tests/render/display_test_support.h"
#include "tests/render/marked_frame.h"

namespace orvix {
namespace {

using test::At;
using test::kAllFour;
using test::Near;

// The picture point shown at pane point (x, y).
double PictureX(const PaneZoom& z, double x) { return z.centreX + (x - 0.5) / z.factor; }
double PictureY(const PaneZoom& z, double y) { return z.centreY + (y - 0.5) / z.factor; }

TEST(PaneZoom, ZoomKeepsThePointUnderTheCursorAndStaysInsideThePicture) {
  struct Case {
    double factor, x, y;
  };
  PaneZoom z;
  // A walk of wheel steps at different points, in and out again.
  for (const Case& c : {Case{1.25, 0.3, 0.7}, Case{2.0, 0.6, 0.2}, Case{4.0, 0.5, 0.5}, Case{3.0, 0.9, 0.1},
                        Case{1.5, 0.2, 0.8}}) {
    SCOPED_TRACE(c.factor);
    const PaneZoom next = ZoomAround(z, c.factor, c.x, c.y);
    EXPECT_DOUBLE_EQ(next.factor, c.factor);
    const double half = 0.5 / next.factor;
    EXPECT_GE(next.centreX - half, -1e-12);
    EXPECT_LE(next.centreX + half, 1 + 1e-12);
    EXPECT_GE(next.centreY - half, -1e-12);
    EXPECT_LE(next.centreY + half, 1 + 1e-12);
    // Unless the edge of the picture stopped it, the point stays put.
    if (next.centreX - half > 1e-9 && next.centreX + half < 1 - 1e-9) {
      EXPECT_NEAR(PictureX(next, c.x), PictureX(z, c.x), 1e-9);
    }
    if (next.centreY - half > 1e-9 && next.centreY + half < 1 - 1e-9) {
      EXPECT_NEAR(PictureY(next, c.y), PictureY(z, c.y), 1e-9);
    }
    z = next;
  }
  EXPECT_DOUBLE_EQ(ZoomAround(z, 50.0, 0.5, 0.5).factor, PaneZoom::kMaxFactor);
  EXPECT_EQ(ZoomAround(z, 0.5, 0.1, 0.1), PaneZoom{}) << "out past 1x: the whole picture";
}

TEST(PaneZoom, PanningMovesThePictureWithTheMouseAndStopsAtItsEdges) {
  const PaneZoom z = ZoomAround({}, 4.0, 0.5, 0.5);
  const PaneZoom right = PanBy(z, 0.2, 0.0);  // the picture dragged right: more of its left shows
  EXPECT_NEAR(right.centreX, 0.5 - 0.2 / 4.0, 1e-12);
  EXPECT_DOUBLE_EQ(right.centreY, 0.5);
  const PaneZoom far = PanBy(z, 10.0, -10.0);
  EXPECT_DOUBLE_EQ(far.centreX, 0.5 / 4.0);
  EXPECT_DOUBLE_EQ(far.centreY, 1.0 - 0.5 / 4.0);
  EXPECT_EQ(PanBy(PaneZoom{}, 0.3, 0.3), PaneZoom{}) << "nothing to pan at 1x";
}

TEST(PaneZoom, RegionIsThePartShownWithRowsCountedFromTheBottom) {
  const FrameRegion quadrant{4, 348, 240, 480};  // the upper-left camera in one pane
  struct Case {
    PaneZoom zoom;
    FrameRegion expected;
  };
  for (const Case& c : {
           Case{{}, quadrant},
           Case{ZoomAround({}, 2.0, 0.0, 0.0), {4, 176, 360, 480}},     // its upper-left quarter
           Case{ZoomAround({}, 2.0, 1.0, 1.0), {176, 348, 240, 360}},   // its lower-right quarter
           Case{ZoomAround({}, 8.0, 0.5, 0.5), {155, 198, 345, 375}},   // an eighth, centred
       }) {
    const FrameRegion r = ZoomedRegion(quadrant, c.zoom);
    EXPECT_EQ(r.xFrom, c.expected.xFrom);
    EXPECT_EQ(r.xTo, c.expected.xTo);
    EXPECT_EQ(r.rowFrom, c.expected.rowFrom);
    EXPECT_EQ(r.rowTo, c.expected.rowTo);
  }
}

class ZoomedDisplayTest : public test::DisplayTest {
 protected:
  const test::MarkedFrame marked = test::BuildMarkedFrame(704, 480);
};

TEST_F(ZoomedDisplayTest, FourPanesZoomOnlyThePaneAskedForAndComeBackExactly) {
  display.SetLayout(2, kAllFour);
  Submit(marked);
  const QImage whole = display.Snapshot();
  // The band over the top eighth of each camera: 30 rows of a 240-row pane.
  ASSERT_TRUE(Near(At(whole, 160, 45), test::ChannelColour(0)));
  ASSERT_TRUE(Near(At(whole, 160, 15), test::BandColour()));

  display.SetZoom(0, ZoomAround({}, 2.0, 0.0, 0.0));  // the upper-left quarter of camera 1
  const QImage zoomed = display.Snapshot();
  EXPECT_TRUE(Near(At(zoomed, 160, 45), test::BandColour())) << "the band is twice as high";
  EXPECT_TRUE(Near(At(zoomed, 160, 75), test::ChannelColour(0)));
  EXPECT_TRUE(Near(At(zoomed, 300, 200), test::ChannelColour(0)));
  // The other panes, their borders and the stamp over the lower panes are as they were.
  EXPECT_EQ(zoomed.copy(320, 0, 320, 480), whole.copy(320, 0, 320, 480));
  EXPECT_EQ(zoomed.copy(0, 240, 320, 240), whole.copy(0, 240, 320, 240));
  EXPECT_EQ(zoomed.copy(0, 0, 320, 2), whole.copy(0, 0, 320, 2)) << "the border is not zoomed";

  // A newer frame keeps the zoom; the reset gives the very same pixels as before.
  Submit(marked);
  EXPECT_TRUE(Near(At(display.Snapshot(), 160, 45), test::BandColour()));
  EXPECT_TRUE(display.AnyZoomed());
  display.ResetZooms();
  EXPECT_FALSE(display.AnyZoomed());
  EXPECT_EQ(display.Snapshot(), whole);
}

TEST_F(ZoomedDisplayTest, OnePaneZoomsTheCameraShownAndAFullResetForgetsIt) {
  const uint8_t third = 2;
  display.SetLayout(1, &third);
  Submit(marked);
  ASSERT_TRUE(Near(At(display.Snapshot(), 320, 20), test::BandColour()));
  display.SetZoom(2, ZoomAround({}, 4.0, 0.5, 0.5));
  const QImage zoomed = display.Snapshot();
  for (const QPoint p : {QPoint(320, 20), QPoint(10, 240), QPoint(630, 470)}) {
    EXPECT_TRUE(Near(At(zoomed, p.x(), p.y()), test::ChannelColour(2))) << p.x() << "," << p.y();
  }
  display.Reset(true);
  EXPECT_FALSE(display.AnyZoomed()) << "a new stream starts with the whole picture";
}

TEST_F(ZoomedDisplayTest, CameraPictureIsTheCamerasQuadrantAtTheStreamsResolution) {
  display.SetLayout(2, kAllFour);
  Submit(marked);
  for (int channel = 0; channel < 4; ++channel) {
    SCOPED_TRACE(channel);
    const QImage picture = display.CameraPicture(channel);
    ASSERT_EQ(picture.size(), QSize(352, 240));
    EXPECT_TRUE(Near(At(picture, 176, 10), test::BandColour())) << "right side up";
    EXPECT_TRUE(Near(At(picture, 176, 200), test::ChannelColour(channel)));
    // The frame's black outer columns: nothing of the camera is hidden.
    EXPECT_TRUE(Near(At(picture, channel % 2 == 0 ? 1 : 350, 200), {0, 0, 0}));
  }
  EXPECT_TRUE(display.CameraPicture(4).isNull());
}

TEST_F(ZoomedDisplayTest, AResizedWindowGetsThePictureAndItsStampAtItsSize) {
  display.SetLayout(2, kAllFour);
  Submit(marked);
  QWidget* window = display.Window();
  window->show();
  window->resize(1280, 960);
  QCoreApplication::processEvents();
  const QImage big = display.Snapshot();
  ASSERT_EQ(big.size(), QSize(1280, 960));
  EXPECT_TRUE(Near(At(big, 320, 300), test::ChannelColour(0)));
  EXPECT_TRUE(Near(At(big, 960, 700), test::ChannelColour(3)));
  EXPECT_TRUE(Near(At(big, 320, 40), test::BandColour())) << "the band scaled with the pane";
  // The stamp sits in its place scaled (twice 90..534 x 455..488), none is at the old one.
  auto written = [&](const QRect& area, int channel) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) n += Near(At(big, x, y), test::ChannelColour(channel)) ? 0 : 1;
    }
    return n;
  };
  EXPECT_GT(written(QRect(QPoint(180, 910), QPoint(639, 959)), 2), 100);
  EXPECT_EQ(written(QRect(QPoint(100, 455), QPoint(300, 470)), 0), 0);
  window->resize(640, 480);
  QCoreApplication::processEvents();
  EXPECT_EQ(display.Snapshot().size(), QSize(640, 480));
}

}  // namespace
}  // namespace orvix
