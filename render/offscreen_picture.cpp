/*
 * Keeps one RGB32 picture with a painter open on it from Make until Drop. Make drops the old
 * picture first, so the painter is ended before the image it draws on is replaced.
 */
#include "render/offscreen_picture.h"

#include "render/render_log.h"

namespace orvix {

bool OffscreenPicture::Make(QSize size, QColor fill) {
  Drop();
  if (size.isEmpty()) return false;
  image_ = QImage(size, QImage::Format_RGB32);
  if (image_.isNull()) {
    // The display tries again when it paints; the log hears of it once.
    if (!missing_) {
      qCWarning(lcRender) << "no memory for the" << size.width() << "x" << size.height()
                          << "off-screen picture: the display stays blue";
    }
    // Stays set through further failures, so only the first failure after a success or a Reset
    // reaches the log.
    missing_ = true;
    return false;
  }
  missing_ = false;
  image_.fill(fill);
  OpenPainter();
  return true;
}

void OffscreenPicture::Drop() {
  EndPainter();
  image_ = QImage();
}

uint32_t* OffscreenPicture::Pixels() {
  uchar* bits = image_.bits();
  // Non-const bits() detaches a shared image into new memory; the painter is restarted so it draws
  // into the memory the caller is about to write.
  if (painter_.isActive() && bits != painterBits_) {
    EndPainter();
    OpenPainter();
  }
  return reinterpret_cast<uint32_t*>(bits);
}

void OffscreenPicture::OpenPainter() {
  if (painter_.isActive() || image_.isNull()) return;
  painter_.begin(&image_);
  painterBits_ = image_.bits();
}

void OffscreenPicture::EndPainter() {
  if (painter_.isActive()) painter_.end();
  painterBits_ = nullptr;
}

}  // namespace orvix
