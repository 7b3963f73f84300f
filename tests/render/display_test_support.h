#pragma once
// Pixel helpers for the display tests: colour at a point, tolerant colour comparison, and
// searches for non-background pixels in rectangles.

#include <QImage>
#include <QRect>

#include <cstdlib>

#include "tests/render/marked_frame.h"

namespace orvix::test {

inline bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

inline Rgb At(const QImage& image, int x, int y) {
  const QRgb p = image.pixel(x, y);
  return {qRed(p), qGreen(p), qBlue(p)};
}

inline bool Near(Rgb a, Rgb b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}


// How many pixels inside rect are neither colour nor also (a border crossing the area).
inline int CountOther(const QImage& image, const QRect& rect, Rgb colour, Rgb also) {
  int n = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const Rgb p = At(image, x, y);
      n += (p == colour || p == also) ? 0 : 1;
    }
  }
  return n;
}
inline int CountOther(const QImage& image, const QRect& rect, Rgb colour) {
  return CountOther(image, rect, colour, colour);
}

// The smallest rectangle holding every pixel of area that differs from colour (null if none).
inline QRect BoundsOfOther(const QImage& image, const QRect& area, Rgb colour) {
  QRect bounds;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (!(At(image, x, y) == colour)) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

// Length of the run of colour through (x, y) along a row (horizontal) or a column.
inline int RunLength(const QImage& image, int x, int y, bool horizontal, Rgb colour) {
  if (!(At(image, x, y) == colour)) return 0;
  const int dx = horizontal ? 1 : 0;
  const int dy = horizontal ? 0 : 1;
  int n = 1;
  for (int i = 1; image.valid(x - i * dx, y - i * dy) && At(image, x - i * dx, y - i * dy) == colour; ++i) ++n;
  for (int i = 1; image.valid(x + i * dx, y + i * dy) && At(image, x + i * dx, y + i * dy) == colour; ++i) ++n;
  return n;
}

}  // namespace orvix::test
