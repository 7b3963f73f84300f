/*
 * Draws a button from up to four skin pictures (normal, disabled, over, down) and posts hover and
 * press notifications to the parent. state_ records the current picture. Once pictures are set,
 * paintEvent recomputes it from the button's down, focus and enabled flags, unless ShowStateImage
 * asked for one picture for a single paint. Hover is shown through focus: moving over the button
 * takes focus, and losing focus sets it back to normal.
 */
#include "ui/ctrl_btn_bmp.h"

#include <QMouseEvent>
#include <QPainter>

#include "skinlib/skin_image.h"
#include "ui/skin_notify_event.h"

namespace orvix {
namespace {

void LoadSlot(QImage& slot, const QString& path) {
  // A slot is filled only while empty and given a non-empty path, so a later SetBitmaps call keeps
  // pictures already loaded.
  if (!slot.isNull() || path.isEmpty()) return;
  slot = LoadSkinPicture(path);
}

}  // namespace

CCtrlBtnBmp::CCtrlBtnBmp(int controlId, QWidget* parent)
    : QAbstractButton(parent), controlId_(controlId) {
  // Hover is tracked on every move, not only while a button is held.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

void CCtrlBtnBmp::SetBitmaps(const QString& disabled, const QString& down, const QString& normal,
                             const QString& over) {
  LoadSlot(normal_, normal);
  // Without its own disabled picture, the button reuses the normal path.
  LoadSlot(disabled_, disabled.isEmpty() ? normal : disabled);
  LoadSlot(over_, over);
  LoadSlot(down_, down);
  bitmapsSet_ = true;
  update();
}

void CCtrlBtnBmp::ShowStateImage(int index) {
  if (state_ == kDisabled) return;
  // The chosen picture is drawn by the immediate repaint only; the paint after it goes back to the
  // flags.
  shownOnce_ = index;
  repaint();
}

QSize CCtrlBtnBmp::sizeHint() const {
  // Before a normal picture loads, the size hint falls back to 16 by 16.
  return normal_.isNull() ? QSize(16, 16) : normal_.size();
}

// The checks run in this order, so a pressed button shows down even while focused, and focus takes
// precedence over disabled.
int CCtrlBtnBmp::StateFromFlags() const {
  if (isDown()) return kDown;
  if (hasFocus()) return kOver;
  if (!isEnabled()) return kDisabled;
  return kNormal;
}

const QImage& CCtrlBtnBmp::ImageOf(int index) const {
  switch (index) {
    case kDown: return down_;
    case kOver: return over_;
    case kDisabled: return disabled_;
    default: return normal_;
  }
}

void CCtrlBtnBmp::paintEvent(QPaintEvent*) {
  int index = state_;
  if (shownOnce_ >= 0) {
    index = shownOnce_;
    shownOnce_ = -1;
  } else if (bitmapsSet_) {
    state_ = StateFromFlags();
    index = state_;
  }
  const QImage* image = &ImageOf(index);
  // When the chosen picture was never loaded, the last drawn one is reused; before anything has
  // been drawn, nothing is painted.
  if (image->isNull()) image = lastDrawn_;
  if (!image || image->isNull()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, *image);
  lastDrawn_ = image;
}

void CCtrlBtnBmp::mouseMoveEvent(QMouseEvent* event) {
  // Taking focus on any move is what makes the over picture appear.
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  QAbstractButton::mouseMoveEvent(event);
  // A hover is posted on every move over the button, not only on entering.
  PostSkinNotify(this, WM_SKINBTN_HOVER, controlId_, 0);
}

void CCtrlBtnBmp::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractButton::mousePressEvent(event);
    return;
  }
  state_ = kDown;
  QAbstractButton::mousePressEvent(event);
  PostSkinNotify(this, WM_SKINBTN_PRESSED, controlId_, 0);
}

void CCtrlBtnBmp::mouseReleaseEvent(QMouseEvent* event) {
  // After a left release the pointer is still over the button, so it shows the over picture.
  if (event->button() == Qt::LeftButton) state_ = kOver;
  QAbstractButton::mouseReleaseEvent(event);
  update();
}

void CCtrlBtnBmp::focusOutEvent(QFocusEvent* event) {
  QAbstractButton::focusOutEvent(event);
  state_ = kNormal;
  update();
}

}  // namespace orvix
