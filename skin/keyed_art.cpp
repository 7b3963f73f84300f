/*
 * Turns anti-aliased alpha art into a magenta-keyed RGB picture. The art is first painted over the
 * form pixels it will cover, then each pixel where the art's alpha is below half becomes magenta.
 */
#include "skin/keyed_art.h"

#include <QPainter>

#include "skin/palette.h"

namespace orvix::skin {

QImage KeyOntoForm(const QImage& art, const QImage& under) {
  QImage out = under.convertToFormat(QImage::Format_RGB32);
  {
    QPainter p(&out);
    p.drawImage(0, 0, art);
  }
  const QRgb magenta = kMagenta.rgb();
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    const auto* alpha = reinterpret_cast<const QRgb*>(art.constScanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      // The key tests the art's own alpha, not the blended result: 127 or less becomes a hole, 128
      // or more keeps the blended pixel.
      if (qAlpha(alpha[x]) < 128) {
        row[x] = magenta;
      } else if (row[x] == magenta) {
        row[x] = qRgb(254, 0, 255);  // drawn magenta must not turn into a hole
      }
    }
  }
  return out;
}

}  // namespace orvix::skin
