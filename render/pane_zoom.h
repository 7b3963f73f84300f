#pragma once
// Digital zoom of one camera's pane: which part of the camera's picture the pane shows. The
// zoom is kept as a factor (1 = the whole picture) and the centre of the part shown, both in
// fractions of the camera's picture, so it survives a change of pane size (one-up, full
// screen) and of stream resolution. The display turns it into a source rectangle for its own
// stretcher: the pixels of a zoomed pane are the camera's pixels stretched, never the shown
// picture scaled again.

#include "render/bilinear_stretch.h"

namespace orvix {

struct PaneZoom {
  static constexpr double kMaxFactor = 8.0;
  double factor = 1.0;
  double centreX = 0.5;  // 0 = the picture's left edge
  double centreY = 0.5;  // 0 = the picture's top edge

  bool Zoomed() const { return factor > 1.0; }
  bool operator==(const PaneZoom&) const = default;
};

// The zoom at `factor` (kept within 1..kMaxFactor) that leaves the picture point under the
// pane point (x, y), in fractions of the pane, where it was.
PaneZoom ZoomAround(const PaneZoom& zoom, double factor, double x, double y);
// The zoom with the picture dragged by (dx, dy) fractions of the pane; the part shown never
// leaves the picture.
PaneZoom PanBy(const PaneZoom& zoom, double dx, double dy);
// The part of `whole` (a camera's region of the frame; memory rows count from the picture's
// bottom) that the zoom shows, at least 2 x 2 pixels.
FrameRegion ZoomedRegion(const FrameRegion& whole, const PaneZoom& zoom);

}  // namespace orvix
