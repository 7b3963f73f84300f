#pragma once
// Where a slider position sits along the channel and back. The thumb centre travels from half a
// thumb width in from the left end to half a thumb width in from the right end.

namespace orvix {

struct SliderGeometry {
  int minimum;
  int maximum;
  int trackWidth;
  int thumbWidth;
};

// Thumb centre x of a position; truncated toward zero. An empty range (minimum equal to maximum)
// puts the thumb at the left end instead of dividing by zero.
int PosToPixel(const SliderGeometry& g, int position);

// Position of a thumb centre x; truncated toward zero. An empty range, or a thumb as wide as the
// channel, gives the minimum.
int PixelToPos(const SliderGeometry& g, int x);

}  // namespace orvix
