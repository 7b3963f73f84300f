#pragma once
// The picture every piece of art is drawn on: `size` in the form's units, with `ratio` pixels
// per unit. Drawing on it is the same at every ratio; only the pixels are finer.

#include <QImage>
#include <QSize>

#include <cmath>

namespace orvix::skin {

inline QImage ArtCanvas(QSize size, QImage::Format format, qreal ratio) {
  QImage image(static_cast<int>(std::lround(size.width() * ratio)), static_cast<int>(std::lround(size.height() * ratio)),
               format);
  image.setDevicePixelRatio(ratio);
  return image;
}

}  // namespace orvix::skin
