/*
 * Draws a horizontal slider entirely from skin pictures and turns mouse drags and navigation keys
 * into positions that it posts to the parent as skin notifications. The picture setters fix the
 * control's size and the track and thumb widths. Those widths, with the range, form the
 * SliderGeometry that painting and dragging both map through with PosToPixel and PixelToPos, so
 * positions only land on real pixels once the pictures are set. Every position change goes through
 * SetPosition, which clamps it, so the drawn thumb and the posted value agree. The dragging_,
 * focused_ and active_ flags decide which pictures are drawn and whether input is taken.
 */
#include "ui/bitmap_slider.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/screen_skin.h"
#include "ui/skin_notify_event.h"

namespace orvix {

BitmapSlider::BitmapSlider(int controlId, QWidget* parent)
    : QWidget(parent), controlId_(controlId) {
  // Strong focus lets a click or Tab give the slider the keyboard, which keyPressEvent and the
  // focused thumb picture depend on.
  setFocusPolicy(Qt::StrongFocus);
}

void BitmapSlider::SetTrackImages(const QString& active, const QString& normal) {
  // Only the normal picture sets the size, so the active channel picture is drawn against the
  // normal one's width and height.
  trackNormal_ = LoadSkinPictureForScreen(normal);
  trackActive_ = LoadSkinPictureForScreen(active);
  // In the form's units, whatever the pictures' pixels.
  trackWidth_ = static_cast<int>(trackNormal_.deviceIndependentSize().width());
  trackHeight_ = static_cast<int>(trackNormal_.deviceIndependentSize().height());
  // The widget takes the channel's size, so pointer x runs over the same 0..trackWidth_ span the
  // geometry maps.
  resize(trackWidth_, trackHeight_);
  trackSet_ = true;
  update();
}

void BitmapSlider::SetThumbImages(const QString& active, const QString& normal) {
  thumbNormal_ = LoadSkinPictureForScreen(normal);
  thumbActive_ = LoadSkinPictureForScreen(active);
  thumbWidth_ = static_cast<int>(thumbNormal_.deviceIndependentSize().width());
  thumbHeight_ = static_cast<int>(thumbNormal_.deviceIndependentSize().height());
  thumbSet_ = true;
  update();
}

// The maximum is applied before the minimum, so a reversed range lets the minimum win: with range
// 50..10, a value of 30 becomes 10 and then 50.
void BitmapSlider::SetPosition(int value) {
  position_ = value;
  if (position_ > maximum_) position_ = maximum_;
  if (position_ < minimum_) position_ = minimum_;
  update();
}

// No notification is posted; only the clamp runs, so a range shrunk from 0..100 to 0..40 moves a
// position of 70 to 40 silently.
void BitmapSlider::SetRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  SetPosition(position_);
}

void BitmapSlider::SetActive(bool active) {
  active_ = active;
  update();
}

void BitmapSlider::CancelDrag() {
  dragging_ = false;
  // The grab is released only when this widget holds it, leaving any other widget's grab alone.
  if (mouseGrabber() == this) releaseMouse();
  update();
}

SliderGeometry BitmapSlider::Geometry() const {
  return {minimum_, maximum_, trackWidth_, thumbWidth_};
}

void BitmapSlider::DragTo(int x) {
  const int halfThumb = thumbWidth_ / 2;
  // The grab offset is removed and the centre is kept within half a thumb of either end, so the
  // thumb never leaves the track: with thumb 10, track 200, x 3 and offset 0, the centre is 5.
  const int centre = std::max(halfThumb, std::min(x - dragOffset_, trackWidth_ - halfThumb));
  // A centre that already shows the current position changes nothing and posts nothing.
  if (centre == PosToPixel(Geometry(), position_)) return;
  SetPosition(PixelToPos(Geometry(), centre));
  // Posted even when the position did not change, so the parent follows every thumb step.
  PostSkinNotify(this, WM_SKINSLIDER_DRAG, controlId_, position_);
}

void BitmapSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The thumb's centre pixel also splits the channel into the played part and the rest.
  const int c = PosToPixel(Geometry(), position_);
  if (trackSet_) {
    // The normal picture is drawn right of the thumb centre and the active picture left of it, as
    // the played part; without an active picture, the whole normal channel is drawn.
    if (active_ && !trackActive_.isNull()) {
      // Source rectangles are in the pictures' own pixels.
      const qreal r = trackNormal_.devicePixelRatio();
      const qreal ra = trackActive_.devicePixelRatio();
      p.drawImage(QRectF(c, 0, trackWidth_ - c, trackHeight_), trackNormal_,
                  QRectF(c * r, 0, (trackWidth_ - c) * r, trackHeight_ * r));
      p.drawImage(QRectF(0, 0, c, trackHeight_), trackActive_, QRectF(0, 0, c * ra, trackHeight_ * ra));
    } else {
      p.drawImage(0, 0, trackNormal_);
    }
  }
  if (thumbSet_ && active_) {
    // The active thumb picture appears only if it was loaded and the thumb is being dragged or has
    // focus.
    const bool grabbed = !thumbActive_.isNull() && (dragging_ || focused_);
    p.drawImage(QRect(c - thumbWidth_ / 2, 0, thumbWidth_, thumbHeight_),
                grabbed ? thumbActive_ : thumbNormal_);
  }
}

void BitmapSlider::mousePressEvent(QMouseEvent* event) {
  if (!active_) return;
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  // The click takes focus, so keys work straight after it and the thumb switches to its active
  // picture.
  setFocus(Qt::MouseFocusReason);
  dragging_ = true;
  const int x = event->position().toPoint().x();
  const int centre = PosToPixel(Geometry(), position_);
  // Grabbing the thumb keeps the grab point under the pointer; a press beside it jumps there.
  dragOffset_ = std::abs(x - centre) <= thumbWidth_ / 2 ? x - centre : 0;
  // The thumb moves on the press itself, so a press beside the thumb both jumps it there and posts
  // a drag.
  DragTo(x);
  update();
}

void BitmapSlider::mouseMoveEvent(QMouseEvent* event) {
  if (!active_) return;
  if (dragging_) DragTo(event->position().toPoint().x());
}

void BitmapSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (!active_) return;
  if (event->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  dragging_ = false;
  update();
  // A drop is posted for every left release while active, carrying the final clamped position.
  PostSkinNotify(this, WM_SKINSLIDER_DROP, controlId_, position_);
}

void BitmapSlider::keyPressEvent(QKeyEvent* event) {
  if (!active_) return;
  int target = 0;
  // Left and Up step forward, Right and Down back: the bar's keys have always worked this way.
  switch (event->key()) {
    case Qt::Key_PageUp: target = position_ - pageSize_; break;
    case Qt::Key_PageDown: target = position_ + pageSize_; break;
    case Qt::Key_End: target = maximum_; break;
    case Qt::Key_Home: target = minimum_; break;
    case Qt::Key_Left:
    case Qt::Key_Up: target = position_ + 1; break;
    case Qt::Key_Right:
    case Qt::Key_Down: target = position_ - 1; break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  // SetPosition clamps the target, so PageUp at position 10 with page size 20 gives -10, which
  // lands on the minimum.
  SetPosition(target);
  // Keys post only a drop, never a drag, since no thumb is being dragged.
  PostSkinNotify(this, WM_SKINSLIDER_DROP, controlId_, position_);
}

void BitmapSlider::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // The focus flag only selects the thumb picture, so a repaint follows.
  focused_ = true;
  update();
}

void BitmapSlider::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  focused_ = false;
  update();
}

}  // namespace orvix
