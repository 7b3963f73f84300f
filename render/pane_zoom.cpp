#include "render/pane_zoom.h"

#include <algorithm>
#include <cmath>

namespace orvix {
namespace {

// The centre of a part 1/factor wide stays where the part lies inside the picture.
double ClampCentre(double centre, double factor) {
  const double half = 0.5 / factor;
  return std::clamp(centre, half, 1.0 - half);
}

PaneZoom Clamped(PaneZoom zoom) {
  zoom.factor = std::clamp(zoom.factor, 1.0, PaneZoom::kMaxFactor);
  zoom.centreX = ClampCentre(zoom.centreX, zoom.factor);
  zoom.centreY = ClampCentre(zoom.centreY, zoom.factor);
  return zoom;
}

// [from, from + length) of `count` pixels for a part centred at `centre` and 1/factor wide.
void Span(int count, double centre, double factor, int& from, int& length) {
  length = std::clamp(static_cast<int>(std::lround(count / factor)), std::min(count, 2), count);
  from = std::clamp(static_cast<int>(std::lround(centre * count - length / 2.0)), 0, count - length);
}

}  // namespace

PaneZoom ZoomAround(const PaneZoom& zoom, double factor, double x, double y) {
  const PaneZoom from = Clamped(zoom);
  // The picture point under (x, y) now, kept under it at the new factor.
  const double pictureX = from.centreX + (x - 0.5) / from.factor;
  const double pictureY = from.centreY + (y - 0.5) / from.factor;
  PaneZoom to;
  to.factor = std::clamp(factor, 1.0, PaneZoom::kMaxFactor);
  to.centreX = pictureX - (x - 0.5) / to.factor;
  to.centreY = pictureY - (y - 0.5) / to.factor;
  return Clamped(to);
}

PaneZoom PanBy(const PaneZoom& zoom, double dx, double dy) {
  PaneZoom to = Clamped(zoom);
  to.centreX -= dx / to.factor;
  to.centreY -= dy / to.factor;
  return Clamped(to);
}

FrameRegion ZoomedRegion(const FrameRegion& whole, const PaneZoom& zoom) {
  const PaneZoom z = Clamped(zoom);
  if (!z.Zoomed()) return whole;
  int left = 0, width = 0, top = 0, height = 0;
  Span(whole.xTo - whole.xFrom, z.centreX, z.factor, left, width);
  Span(whole.rowTo - whole.rowFrom, z.centreY, z.factor, top, height);
  // Memory rows count from the bottom: the picture's top is the region's last row.
  const int rowTo = whole.rowTo - top;
  return {whole.xFrom + left, whole.xFrom + left + width, rowTo - height, rowTo};
}

}  // namespace orvix
