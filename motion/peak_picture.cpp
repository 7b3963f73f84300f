#include "motion/peak_picture.h"

#include <algorithm>
#include <cstring>

#include <QPainter>

extern "C" {
#include <libswscale/swscale.h>
}

namespace orvix {
namespace {

void CopyPlane(const uint8_t* source, int stride, int x, int y, int width, int height, std::vector<uint8_t>& out) {
  out.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int row = 0; row < height; ++row) {
    std::memcpy(out.data() + static_cast<size_t>(row) * static_cast<size_t>(width),
                source + static_cast<ptrdiff_t>(y + row) * stride + x, static_cast<size_t>(width));
  }
}

QRect Rect(const PixelBox& b) { return QRect(b.x, b.y, b.width, b.height); }

}  // namespace

void PeakPicture::Keep(const DecodedPicture& picture, const PixelBox& part) {
  if (picture.empty() || part.empty()) return;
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
  const int strides[3] = {width_, width_ / 2, width_ / 2};
  uint8_t* out[1] = {image.bits()};
  const int outStride[1] = {static_cast<int>(image.bytesPerLine())};
  sws_scale(scale, planes, strides, 0, height_, out, outStride);
  sws_freeContext(scale);

  QPainter painter(&image);
  const int pen = std::max(1, height_ / 160);
  painter.setBrush(Qt::NoBrush);
  if (!region.empty()) {
    painter.setPen(QPen(QColor(255, 220, 0), pen));
    painter.drawRect(Rect(region).adjusted(0, 0, -1, -1));
  }
  if (!moved.empty()) {
    painter.setPen(QPen(QColor(255, 40, 40), pen));
    painter.drawRect(Rect(moved).adjusted(0, 0, -1, -1));
  }
  return image;
}

}  // namespace orvix
