#pragma once
// The skinned push button: it shows one of four pictures by state (normal, down, over,
// disabled) and nothing else; magenta pixels of the pictures let the form show through.
// Hovering gives the button the keyboard focus, which is what the over picture shows; a disabled
// button shows its disabled picture only, and gives its focus back to the form. Besides
// the ordinary click (clicked()), it posts WM_SKINBTN_HOVER on every mouse move over it and
// WM_SKINBTN_PRESSED on every left press to its parent. Window thread only.

#include <QAbstractButton>
#include <QImage>
#include <QString>

namespace orvix {

class SkinButton : public QAbstractButton {
 public:
  enum State { kNormal = 0, kDown = 1, kOver = 2, kDisabled = 3 };

  SkinButton(int controlId, QWidget* parent);

  // Full paths; an empty path gives no picture, an empty disabled path reuses the normal one.
  // A picture already loaded is kept: a second call only fills empty slots.
  void SetBitmaps(const QString& disabled, const QString& down, const QString& normal,
                  const QString& over);

  // Draws the picture of index (0 normal, 1 down, 2 over, 3 disabled, other: normal) once,
  // without changing the state; the next repaint shows the state's picture again. Does nothing
  // on a disabled button. Used to mark the buttons of the shown channel group.
  void ShowStateImage(int index);

  int controlId() const { return controlId_; }
  int state() const { return state_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  int StateFromFlags() const;
  const QImage& ImageOf(int index) const;

  const int controlId_;
  bool bitmapsSet_ = false;
  QImage down_;
  QImage normal_;
  QImage over_;
  QImage disabled_;
  int state_ = kNormal;
  int shownOnce_ = -1;               // picture index asked for by ShowStateImage, or -1
  const QImage* lastDrawn_ = nullptr;  // stays on screen when a state has no picture
};

}  // namespace orvix
