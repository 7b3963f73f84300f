#pragma once
// Where each camera of a group is in the recorder's composed picture: the group's four cameras
// share one picture, camera 0 upper left, 1 upper right, 2 lower left, 3 lower right, each a
// quarter of it. The recorder sends that picture with its halves woven into each other: the
// upper cameras on the even rows, the lower ones on the odd rows (its chroma rows alike), and
// the display stacks the two fields into the picture shown. This is the one place that says
// so; the display, its snapshots, the exporter, the motion search and anything that cuts one
// camera out of a group take the camera's place from here.

#include <QRect>

#include "render/bilinear_stretch.h"

namespace orvix {

// The camera's part of a width x height group picture, top row 0. The left and upper
// quadrants are half the picture, rounded down; the right and lower ones take what is left.
// Empty for a camera outside 0..3 or a picture smaller than 2 x 2.
QRect CameraQuadrant(int camera, int width, int height);

// The same part of a bottom-up frame (memory row 0 is the picture's bottom row), less
// `hiddenColumns` at its outer left and right edges, as the stretcher takes it.
FrameRegion CameraFrameRegion(int camera, int width, int height, int hiddenColumns = 0);

// The camera's place in the decoded picture, before its fields are stacked: its rows are every
// other row from `firstRow` (0 for the upper cameras, 1 for the lower), from column x, and it
// is width x height pixels of its own. Its chroma rows (4:2:0) are every other chroma row from
// `firstRow` too. Empty (width 0) for a camera outside 0..3 or a picture smaller than 2 x 2.
struct WovenCamera {
  int x = 0;
  int firstRow = 0;
  int width = 0;
  int height = 0;
};
WovenCamera CameraInWovenPicture(int camera, int width, int height);

}  // namespace orvix
