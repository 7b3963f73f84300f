#include "ui/skin_button.h"

#include "ui/screen_skin.h"

#include <QMouseEvent>
#include <QPainter>
#include <utility>

#include "skinlib/skin_image.h"
#include "ui/skin_notify_event.h"

namespace orvix {
namespace {

void LoadSlot(QImage& slot, const QString& path) {
  if (!slot.isNull() || path.isEmpty()) return;
  slot = LoadSkinPictureForScreen(path);
}

}  // namespace

SkinButton::SkinButton(int controlId, QWidget* parent)
    : QAbstractButton(parent), controlId_(controlId) {
  // Hover is tracked on every move, not only while a button is held.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

void SkinButton::SetBitmaps(const QString& disabled, const QString& down, const QString& normal,
                             const QString& over) {
  LoadSlot(normal_, normal);
  LoadSlot(disabled_, disabled.isEmpty() ? normal : disabled);
  LoadSlot(over_, over);
  LoadSlot(down_, down);
  bitmapsSet_ = true;
  update();
}

void SkinButton::ShowStateImage(int index) {
  // The enabled flag, not the state: the state is what was last drawn, and a button disabled
  // a moment ago still holds its old state until its next paint. Drawing the group's picture
  // then would paint it lit and leave the state stale, so every later highlight lit it again.
  if (!isEnabled()) return;
  shownOnce_ = index;
  repaint();
}

QSize SkinButton::sizeHint() const {
  return normal_.isNull() ? QSize(16, 16) : normal_.deviceIndependentSize().toSize();
}

int SkinButton::StateFromFlags() const {
  // A disabled button never looks pressed or hovered, whatever it last showed.
  if (!isEnabled()) return kDisabled;
  if (isDown()) return kDown;
  if (hasFocus()) return kOver;
  return kNormal;
}

const QImage& SkinButton::ImageOf(int index) const {
  switch (index) {
    case kDown: return down_;
    case kOver: return over_;
    case kDisabled: return disabled_;
    default: return normal_;
  }
}

void SkinButton::paintEvent(QPaintEvent*) {
  int index = state_;
  const int shownOnce = std::exchange(shownOnce_, -1);
  if (shownOnce >= 0 && isEnabled()) {
    index = shownOnce;
  } else if (bitmapsSet_) {
    state_ = StateFromFlags();
    index = state_;
  }
  const QImage* image = &ImageOf(index);
  if (image->isNull()) image = lastDrawn_;
  if (!image || image->isNull()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, *image);
  lastDrawn_ = image;
}

void SkinButton::mouseMoveEvent(QMouseEvent* event) {
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  QAbstractButton::mouseMoveEvent(event);
  PostSkinNotify(this, WM_SKINBTN_HOVER, controlId_, 0);
}

void SkinButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractButton::mousePressEvent(event);
    return;
  }
  state_ = kDown;
  QAbstractButton::mousePressEvent(event);
  PostSkinNotify(this, WM_SKINBTN_PRESSED, controlId_, 0);
}

void SkinButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) state_ = kOver;
  QAbstractButton::mouseReleaseEvent(event);
  update();
}

void SkinButton::changeEvent(QEvent* event) {
  QAbstractButton::changeEvent(event);
  if (event->type() != QEvent::EnabledChange) return;
  // Hover and press end with a disable; a picture asked for before it is not drawn after it.
  shownOnce_ = -1;
  state_ = isEnabled() ? kNormal : kDisabled;
  update();
}

bool SkinButton::focusNextPrevChild(bool next) {
  // Qt hands the focus of a control being disabled to the next control of the focus chain. Here
  // focus is what the over picture shows, so the next button would light up with the mouse
  // nowhere near it; the form takes the focus instead.
  if (!isEnabled() && parentWidget() != nullptr && parentWidget()->isEnabled()) {
    parentWidget()->setFocus(Qt::OtherFocusReason);
    return true;
  }
  return QAbstractButton::focusNextPrevChild(next);
}

void SkinButton::focusOutEvent(QFocusEvent* event) {
  QAbstractButton::focusOutEvent(event);
  state_ = isEnabled() ? kNormal : kDisabled;
  update();
}

}  // namespace orvix
