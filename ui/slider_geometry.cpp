/*
 * Maps a slider position to its thumb-centre pixel and back with one linear scale, so the two
 * round-trip up to truncation.
 */
#include "ui/slider_geometry.h"

namespace orvix {

int PosToPixel(const SliderGeometry& g, int position) {
  const int halfThumb = g.thumbWidth / 2;
  if (g.maximum == g.minimum) return halfThumb;
  const double fraction = static_cast<double>(position - g.minimum) / (g.maximum - g.minimum);
  // Example: range 0..100, track 110, thumb 10. Position 50 gives 0.5 * 100 + 5 = 55, and
  // PixelToPos(55) gives 50 again.
  return static_cast<int>(fraction * (g.trackWidth - g.thumbWidth)) + halfThumb;
}

int PixelToPos(const SliderGeometry& g, int x) {
  const int travel = g.trackWidth - g.thumbWidth;
  if (g.maximum == g.minimum || travel == 0) return g.minimum;
  const double fraction = static_cast<double>(x - g.thumbWidth / 2) / travel;
  return static_cast<int>(fraction * (g.maximum - g.minimum) + g.minimum);
}

}  // namespace orvix
