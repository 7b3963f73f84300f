#pragma once
// Skin pictures are stored as uncompressed 24-bit BMP: the format the skin loader reads and the
// one that keeps the magenta key colour exact.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace orvix::skin {

// The complete file: 14-byte file header, 40-byte info header, rows bottom-up padded to 4 bytes.
QByteArray EncodeBmp24(const QImage& image);

bool WriteBmp24(const QImage& image, const QString& path);

}  // namespace orvix::skin
