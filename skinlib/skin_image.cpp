#include "skinlib/skin_image.h"

#include <QImageReader>

namespace orvix {

void KeyOutMagenta(QImage& image) {
  if (image.isNull()) return;
  if (image.format() != QImage::Format_ARGB32_Premultiplied)
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  constexpr QRgb kMagenta = qRgb(255, 0, 255);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (row[x] == kMagenta) row[x] = 0;
    }
  }
}

QImage LoadSkinPicture(const QString& path) {
  // Only BMP is a skin picture: a file of another kind under a .bmp name is refused, not guessed.
  QImageReader reader(path, "bmp");
  reader.setDecideFormatFromContent(false);
  QImage image = reader.read();
  KeyOutMagenta(image);
  return image;
}

}  // namespace orvix
