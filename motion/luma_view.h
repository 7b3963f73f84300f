#pragma once
// What the motion detector is fed: one camera's 8-bit luma in that camera's own pixels (the
// caller has already cut its quadrant out of the group picture), and boxes in those pixels.

#include <cstdint>

namespace orvix {

struct LumaView {
  const uint8_t* pixels = nullptr;  // top-left sample
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes from one row to the next
};

// A box of camera pixels; one of no width or height is empty.
struct PixelBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool empty() const { return width <= 0 || height <= 0; }
  bool operator==(const PixelBox&) const = default;
};

}  // namespace orvix
