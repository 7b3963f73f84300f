#pragma once
// PaneBorders: the lines around each pane of the display. The pen is opaque and drawn without
// smoothing, so a border sets the same whole pixels in every frame and every colour: they are
// found once per pane for its rectangle and pen width, kept as runs of pixels row by row, and
// each frame only fills those runs with the border colour. A pen that would cover pixels only
// in part is stroked line by line instead, as it must blend with the frame.
//
// Drawing a border allocates nothing while its pane's rectangle and pen width stay the same.
//
// Not locked itself: the display manager owns one and calls it only with its mutex held.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QSize>

#include "render/split_layouts.h"

namespace orvix {

// The off-screen picture as the borders draw on it: its open painter, and its pixels.
struct BorderCanvas {
  QPainter& painter;
  uint32_t* bits;
  ptrdiff_t stride;  // pixels from one row to the next
  QSize size;
};

class PaneBorders {
 public:
  static constexpr int kPaneCount = 25;

  // Forgets every pane's runs (a new picture size or a new window).
  void Forget();
  void Draw(const BorderCanvas& canvas, int pane, const PaneRect& rect, int penWidth,
            const QColor& colour);

 private:
  struct BorderRun {
    int row;
    int from;  // first pixel
    int to;    // one past the last
  };
  struct BorderRuns {
    bool valid = false;
    bool stroked = false;  // the pen does not cover whole pixels: draw it line by line
    PaneRect rect;
    int penWidth = 0;
    std::vector<BorderRun> runs;
  };

  static void Build(BorderRuns& border, const QSize& size, const PaneRect& rect, int penWidth);
  static void Stroke(QPainter& painter, const PaneRect& rect);

  std::array<BorderRuns, kPaneCount> borders_{};  // by pane
  QPen pen_;  // for stroked borders, kept while its width and colour stay
};

}  // namespace orvix
