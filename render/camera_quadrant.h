#pragma once
// Where each camera of a group is in the recorder's composed picture: the group's four cameras
// share one picture, camera 0 upper left, 1 upper right, 2 lower left, 3 lower right, each a
// quarter of it. This is the one place that says so; the display, its snapshots, the exporter
// and anything that cuts one camera out of a group take the quadrant from here.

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

}  // namespace orvix
