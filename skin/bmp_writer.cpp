/*
 * Builds an uncompressed 24-bit BMP byte by byte. It first converts the image to RGB32 so that
 * each pixel reads as one QRgb. It then writes both headers field by field in little-endian order,
 * followed by the rows from bottom to top. WriteBmp24 encodes the whole file in memory before
 * writing it out.
 */
#include "skin/bmp_writer.h"

#include <QFile>

namespace orvix::skin {
namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kPixelOffset = kFileHeaderSize + kInfoHeaderSize;
constexpr int kPixelsPerMetre = 2835;  // 72 dpi

// Low byte first, as every BMP header field is stored.
void PutLe16(QByteArray& out, uint16_t v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>(v >> 8));
}

void PutLe32(QByteArray& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.append(static_cast<char>((v >> shift) & 0xFF));
}

}  // namespace

QByteArray EncodeBmp24(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  const int w = image.width();
  const int h = image.height();
  // Each row is rounded up to a multiple of 4 bytes: a width of 5 needs 15 bytes, and (15 + 3) &
  // ~3 gives 16, so one padding byte is added.
  const int stride = (w * 3 + 3) & ~3;
  const uint32_t pixelBytes = static_cast<uint32_t>(stride) * static_cast<uint32_t>(h);

  QByteArray out;
  out.reserve(kPixelOffset + static_cast<int>(pixelBytes));
  out.append("BM");
  // The file size is the 54 header bytes plus the padded pixel rows.
  PutLe32(out, kPixelOffset + pixelBytes);
  PutLe32(out, 0);  // reserved
  PutLe32(out, kPixelOffset);
  PutLe32(out, kInfoHeaderSize);
  PutLe32(out, static_cast<uint32_t>(w));
  PutLe32(out, static_cast<uint32_t>(h));  // positive: rows bottom-up
  PutLe16(out, 1);                          // planes
  PutLe16(out, 24);                         // bits per pixel
  PutLe32(out, 0);                          // no compression
  PutLe32(out, pixelBytes);
  PutLe32(out, kPixelsPerMetre);
  PutLe32(out, kPixelsPerMetre);
  PutLe32(out, 0);  // colours used
  PutLe32(out, 0);  // important colours

  for (int y = h - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      // BMP stores each pixel as blue, green, red; the alpha byte of QRgb is dropped.
      out.append(static_cast<char>(qBlue(row[x])));
      out.append(static_cast<char>(qGreen(row[x])));
      out.append(static_cast<char>(qRed(row[x])));
    }
    // Zero bytes fill the row up to the stride computed above.
    for (int pad = w * 3; pad < stride; ++pad) out.append('\0');
  }
  return out;
}

bool WriteBmp24(const QImage& image, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray bytes = EncodeBmp24(image);
  // Returns false if the file cannot be opened, or if fewer bytes were written than encoded.
  return file.write(bytes) == bytes.size();
}

}  // namespace orvix::skin
