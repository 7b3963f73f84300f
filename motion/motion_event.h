#pragma once
// One stretch of motion found in a camera's pictures.

#include <cstdint>

#include "motion/luma_view.h"

namespace orvix {

struct MotionEvent {
  int64_t startMs = 0;  // moment of its first picture with motion
  int64_t endMs = 0;    // moment of its last picture with motion
  int64_t peakIndex = 0;  // the picture that moved most: its place among the pictures fed
  int64_t peakMs = 0;
  double peakShare = 0.0;  // the region's share that moved in that picture, 0..1
  PixelBox peakBox;        // the moving blocks' bounds in that picture, camera pixels

  bool operator==(const MotionEvent&) const = default;
};

}  // namespace orvix
