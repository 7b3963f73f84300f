#pragma once
// Test frames built the way the decode thread builds them: a 4:2:0 picture whose even rows
// carry channels 0 (left half) and 1 (right half) and whose odd rows carry channels 2 and 3,
// converted into two field images and stacked odd field first into one bottom-up frame.
//
// Each channel is a flat colour with a white band over the top eighth of its own picture, so a
// test sees which quadrant landed where and whether it is right side up; the 4 outermost
// columns on each side are black.

#include <array>
#include <cstdint>
#include <vector>

#include "render/bitmap_info.h"

namespace orvix::test {

struct Rgb {
  int r, g, b;
};

struct MarkedFrame {
  BitmapInfo header;
  std::vector<uint8_t> pixels;  // bottom-up, 3 * width bytes per row
};

// Colours the channels and the band come out as after conversion.
Rgb ChannelColour(int channel);
Rgb BandColour();

MarkedFrame BuildMarkedFrame(int width, int height);
// A frame of one colour everywhere.
MarkedFrame BuildFlatFrame(int width, int height, uint8_t blue, uint8_t green, uint8_t red);

}  // namespace orvix::test
