/*
 * Draws each pane's border either by filling cached pixel runs or, when the pen does not cover
 * whole pixels, by stroking it with the painter. Draw rebuilds a pane's runs whenever its
 * rectangle or pen width differs from the cached ones. The rebuild renders the border in white on
 * a black scratch image of the picture's size and records each horizontal stretch of white.
 */
#include "render/pane_borders.h"

#include <algorithm>

#include <QImage>

namespace orvix {

void PaneBorders::Forget() {
  // Clearing valid makes the next Draw for that pane rebuild its runs.
  for (BorderRuns& border : borders_) border = BorderRuns{};
}

void PaneBorders::Stroke(QPainter& painter, const PaneRect& r) {
  painter.drawLine(r.left, r.top, r.left, r.bottom);
  painter.drawLine(r.left, r.bottom, r.right, r.bottom);
  painter.drawLine(r.right, r.bottom, r.right, r.top);
  painter.drawLine(r.right, r.top, r.left, r.top);
}

void PaneBorders::Build(BorderRuns& border, const QSize& size, const PaneRect& r, int penWidth) {
  border = BorderRuns{};
  border.rect = r;
  border.penWidth = penWidth;
  border.valid = true;
  // Found in white on black: any colour covers the same pixels.
  QImage mask(size, QImage::Format_RGB32);
  mask.fill(Qt::black);
  QPainter painter(&mask);
  // The same pen as the stroked path, so the runs match the pixels a stroke would set.
  painter.setPen(QPen(Qt::white, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  Stroke(painter, r);
  painter.end();
  const QRgb black = qRgb(0, 0, 0);
  const QRgb white = qRgb(255, 255, 255);
  for (int y = 0; y < mask.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    for (int x = 0; x < mask.width();) {
      if (row[x] == black) {
        ++x;
        continue;
      }
      const int from = x;
      for (; x < mask.width() && row[x] != black; ++x) {
        // A pixel only partly covered would blend with the frame: keep stroking then.
        if (row[x] != white) {
          border.runs.clear();
          // A single partly covered pixel anywhere makes the whole border stroked, and the runs
          // found so far are dropped.
          border.stroked = true;
          return;
        }
      }
      border.runs.push_back({y, from, x});
    }
  }
}

void PaneBorders::Draw(const BorderCanvas& canvas, int pane, const PaneRect& r, int penWidth,
                       const QColor& colour) {
  BorderRuns& border = borders_[static_cast<size_t>(pane)];
  if (!border.valid || border.penWidth != penWidth || border.rect.left != r.left ||
      border.rect.right != r.right || border.rect.top != r.top ||
      border.rect.bottom != r.bottom) {
    Build(border, canvas.size, r, penWidth);
  }
  if (border.stroked) {
    if (pen_.width() != penWidth || pen_.color() != colour) {
      pen_ = QPen(colour, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    }
    canvas.painter.setPen(pen_);
    Stroke(canvas.painter, r);
    return;
  }
  const QRgb pixel = colour.rgb();
  for (const BorderRun& run : border.runs) {
    // The runs index pixels of a canvas the size used when they were built. A new canvas size with
    // the same rectangle and pen does not rebuild them, so Forget must be called when the size
    // changes.
    uint32_t* row = canvas.bits + run.row * canvas.stride;
    std::fill(row + run.from, row + run.to, pixel);
  }
}

}  // namespace orvix
