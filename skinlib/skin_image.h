#pragma once
// Skin pictures are 24-bit BMP files in which magenta (255, 0, 255) marks the pixels that must
// let the form show through. They are read once and drawn many times, so the key colour is
// turned into alpha at load instead of being tested at every draw.

#include <QImage>
#include <QString>

namespace orvix {

// The picture as premultiplied ARGB with magenta made fully transparent; a null image when the
// file is missing or is not a readable BMP.
QImage LoadSkinPicture(const QString& path);

// Makes every magenta pixel of the image fully transparent (in place, premultiplied ARGB).
void KeyOutMagenta(QImage& image);

}  // namespace orvix
