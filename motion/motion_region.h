#pragma once
// The part of a camera a motion search watches: in the camera's own pixels, or in shares of
// its width and height (what an operator gives before the camera's size is known).

#include <optional>
#include <string>

#include "motion/luma_view.h"

namespace orvix {

struct MotionRegion {
  double x = 0, y = 0, width = 0, height = 0;
  bool shares = false;  // x, y, width and height are shares 0..1 of the camera's size
  bool empty() const { return width <= 0 || height <= 0; }  // the whole camera
};

// "X,Y,W,H" in pixels, or "X%,Y%,W%,H%" in per cent of the camera's size (all four alike).
// Nothing when the text is no such region, or a region in per cent reaches past the camera.
std::optional<MotionRegion> ParseMotionRegion(const std::string& text);

// The region in the pixels of a width x height camera, cut to the camera; the whole camera
// for an empty region.
PixelBox RegionInCamera(const MotionRegion& region, int width, int height);

}  // namespace orvix
