// The one map from a camera to its part of the group picture, top-down and in the bottom-up
// frame's memory rows, which the display stretches, snapshots cut out and the exporter writes.

#include "render/camera_quadrant.h"

#include <gtest/gtest.h>

namespace orvix {
namespace {

struct QuadrantCase {
  int camera, width, height, hidden;
  QRect quadrant;
  FrameRegion region;  // xFrom, xTo, rowFrom, rowTo
};

constexpr int kNtscWidth = 704, kNtscHeight = 480;

const QuadrantCase kCases[] = {
    {0, kNtscWidth, kNtscHeight, 0, QRect(0, 0, 352, 240), {0, 352, 240, 480}},
    {1, kNtscWidth, kNtscHeight, 0, QRect(352, 0, 352, 240), {352, 704, 240, 480}},
    {2, kNtscWidth, kNtscHeight, 0, QRect(0, 240, 352, 240), {0, 352, 0, 240}},
    {3, kNtscWidth, kNtscHeight, 0, QRect(352, 240, 352, 240), {352, 704, 0, 240}},
    // One pane leaves out the outer columns, never the inner ones.
    {0, kNtscWidth, kNtscHeight, 4, QRect(0, 0, 352, 240), {4, 352, 240, 480}},
    {3, kNtscWidth, kNtscHeight, 4, QRect(352, 240, 352, 240), {352, 700, 0, 240}},
    // Odd sizes: the right and lower quadrants take the odd column and row.
    {3, 7, 5, 0, QRect(3, 2, 4, 3), {3, 7, 0, 3}},
    {0, 7, 5, 0, QRect(0, 0, 3, 2), {0, 3, 3, 5}},
    // No such camera, or no picture to cut.
    {4, kNtscWidth, kNtscHeight, 0, QRect(), {}},
    {-1, kNtscWidth, kNtscHeight, 0, QRect(), {}},
    {0, 1, 1, 0, QRect(), {}},
};

TEST(CameraQuadrant, EachCameraHasItsQuarterTopDownAndInMemoryRows) {
  for (const QuadrantCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "camera " << c.camera << " of " << c.width << " x " << c.height);
    EXPECT_EQ(CameraQuadrant(c.camera, c.width, c.height), c.quadrant);
    const FrameRegion r = CameraFrameRegion(c.camera, c.width, c.height, c.hidden);
    EXPECT_EQ(r.xFrom, c.region.xFrom);
    EXPECT_EQ(r.xTo, c.region.xTo);
    EXPECT_EQ(r.rowFrom, c.region.rowFrom);
    EXPECT_EQ(r.rowTo, c.region.rowTo);
  }
}

TEST(CameraQuadrant, TheFourQuartersTileThePictureExactly) {
  for (const auto& [width, height] : {std::pair{704, 480}, std::pair{720, 576}, std::pair{1920, 1080}, std::pair{7, 5}}) {
    QRect covered;
    int area = 0;
    for (int camera = 0; camera < 4; ++camera) {
      const QRect q = CameraQuadrant(camera, width, height);
      area += q.width() * q.height();
      covered = covered.united(q);
    }
    EXPECT_EQ(covered, QRect(0, 0, width, height));
    EXPECT_EQ(area, width * height);
  }
}

TEST(CameraQuadrant, TheDecodedPictureWeavesTheUpperCamerasIntoItsEvenRows) {
  struct WovenCase {
    int camera, x, firstRow, width, height;
  };
  for (const WovenCase& c : {WovenCase{0, 0, 0, 352, 240}, WovenCase{1, 352, 0, 352, 240},
                             WovenCase{2, 0, 1, 352, 240}, WovenCase{3, 352, 1, 352, 240}}) {
    const WovenCamera w = CameraInWovenPicture(c.camera, kNtscWidth, kNtscHeight);
    EXPECT_EQ(w.x, c.x) << c.camera;
    EXPECT_EQ(w.firstRow, c.firstRow) << c.camera;
    EXPECT_EQ(w.width, c.width) << c.camera;
    EXPECT_EQ(w.height, c.height) << c.camera;
  }
  EXPECT_EQ(CameraInWovenPicture(4, kNtscWidth, kNtscHeight).width, 0);
}

}  // namespace
}  // namespace orvix
