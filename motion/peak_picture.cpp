/*
 * Keeps a packed copy of the camera's part of a decoded 4:2:0 picture and later turns it into an
 * RGB thumbnail with outlined boxes. Keep rounds the part's origin and size down to even numbers
 * so the half-size chroma planes line up with the luma. Thumbnail converts only what the last Keep
 * stored, at the same size, then draws the outlines straight into the RGB rows.
 */
#include "motion/peak_picture.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libswscale/swscale.h>
}

namespace orvix {
namespace {

// Packs `height` rows of `width` bytes, starting at column x of row y of a strided plane, into
// `out` with no padding; resizing reuses the vector's storage when the size is unchanged.
void CopyPlane(const uint8_t* source, int stride, int x, int y, int width, int height, std::vector<uint8_t>& out) {
  out.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int row = 0; row < height; ++row) {
    std::memcpy(out.data() + static_cast<size_t>(row) * static_cast<size_t>(width),
                source + static_cast<ptrdiff_t>(y + row) * stride + x, static_cast<size_t>(width));
  }
}

// The box's outline, `pen` pixels wide inside its edges, written straight into the RGB
// picture: no painter, whose large pictures Qt would hand to threads of its own.
void Outline(QImage& image, const PixelBox& box, int pen, const uint8_t (&rgb)[3]) {
  const QRect r = QRect(box.x, box.y, box.width, box.height).intersected(image.rect());
  if (r.isEmpty()) return;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    uchar* row = image.scanLine(y);
    const bool edgeRow = y < r.top() + pen || y > r.bottom() - pen;
    for (int x = r.left(); x <= r.right(); ++x) {
      // In a row that is not a top or bottom edge row, the inside is skipped. With columns 0..9
      // and pen 2, columns 0 and 1 are drawn, x jumps to 7, the loop's increment makes it 8, and
      // columns 8 and 9 are drawn.
      if (!edgeRow && x >= r.left() + pen && x <= r.right() - pen) {
        x = r.right() - pen;  // past the inside to the right edge
        continue;
      }
      std::memcpy(row + 3 * x, rgb, 3);
    }
  }
}

}  // namespace

void PeakPicture::Keep(const DecodedPicture& picture, const PixelBox& part) {
  if (picture.empty() || part.empty()) return;
  // A 4:2:0 chroma sample covers 2 x 2 luma pixels. For example, a part at (5, 3) of size 101 x 51
  // copies 100 x 50 luma from (4, 2) and 50 x 25 chroma from (2, 1).
  width_ = part.width & ~1;
  height_ = part.height & ~1;
  const int x = part.x & ~1, y = part.y & ~1;
  CopyPlane(picture.luma, picture.lumaStride, x, y, width_, height_, luma_);
  CopyPlane(picture.cb, picture.chromaStride, x / 2, y / 2, width_ / 2, height_ / 2, cb_);
  CopyPlane(picture.cr, picture.chromaStride, x / 2, y / 2, width_ / 2, height_ / 2, cr_);
}

QImage PeakPicture::Thumbnail(const PixelBox& region, const PixelBox& moved) const {
  if (empty()) return {};
  QImage image(width_, height_, QImage::Format_RGB888);
  if (image.isNull()) return {};
  SwsContext* scale = sws_getContext(width_, height_, AV_PIX_FMT_YUV420P, width_, height_, AV_PIX_FMT_RGB24,
                                     SWS_POINT, nullptr, nullptr, nullptr);
  if (scale == nullptr) return {};
  const uint8_t* planes[3] = {luma_.data(), cb_.data(), cr_.data()};
  // The strides equal the plane widths because CopyPlane stored the rows packed.
  const int strides[3] = {width_, width_ / 2, width_ / 2};
  uint8_t* out[1] = {image.bits()};
  const int outStride[1] = {static_cast<int>(image.bytesPerLine())};
  sws_scale(scale, planes, strides, 0, height_, out, outStride);
  sws_freeContext(scale);

  // The outline width grows with the picture: 1 pixel below 320 rows and 6 pixels for 1080 rows.
  const int pen = std::max(1, height_ / 160);
  static constexpr uint8_t kYellow[3] = {255, 220, 0};
  static constexpr uint8_t kRed[3] = {255, 40, 40};
  if (!region.empty()) Outline(image, region, pen, kYellow);
  if (!moved.empty()) Outline(image, moved, pen, kRed);
  return image;
}

}  // namespace orvix
