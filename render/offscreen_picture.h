#pragma once
// OffscreenPicture: the window-sized picture the display draws every update into, and the one
// painter that stays open on it from its making to its replacement, so drawing a frame opens
// nothing. The stretcher writes the picture's pixels directly (Pixels), the painter draws the
// borders and texts over them, and the window copies the whole picture when it paints.
//
// Not locked itself: the display owns one and calls it only with its lock held.

#include <cstdint>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSize>

namespace orvix {

class OffscreenPicture {
 public:
  // A new picture of `size` filled with `fill`; false when there is no such picture (an empty
  // size, or no memory: told to the log once until a picture is made again).
  bool Make(QSize size, QColor fill);
  // No picture.
  void Drop();
  // No picture, and a missing one is told to the log again.
  void Reset() {
    Drop();
    missing_ = false;
  }

  bool isNull() const { return image_.isNull(); }
  QSize size() const { return image_.size(); }
  int width() const { return image_.width(); }
  int height() const { return image_.height(); }
  const QImage& image() const { return image_; }

  // The painter open on the picture (not active when there is none).
  QPainter& painter() { return painter_; }
  // The picture's pixels, 0xffRRGGBB, rows Stride() pixels apart. The painter follows the
  // memory should the picture ever have been shared and copied on this write access.
  uint32_t* Pixels();
  int Stride() const { return image_.bytesPerLine() / 4; }

 private:
  void OpenPainter();
  void EndPainter();

  QImage image_;
  QPainter painter_;
  const uchar* painterBits_ = nullptr;  // the memory painter_ draws into
  bool missing_ = false;                // the last try found no memory
};

}  // namespace orvix
