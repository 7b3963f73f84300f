#pragma once
// The skinned horizontal slider (the playback position bar). It is drawn only from pictures:
// the channel, the played part of the channel left of the thumb, and the thumb, idle or active
// (active while dragged or focused). Magenta in any picture is transparent. It posts
// WM_SKINSLIDER_DRAG while the thumb is dragged and WM_SKINSLIDER_DROP on release and after each
// navigation key to its parent. While not active it shows only the channel and ignores all
// input. Window thread only.

#include <QImage>
#include <QString>
#include <QWidget>

#include "ui/slider_geometry.h"

namespace orvix {

class BitmapSlider : public QWidget {
 public:
  BitmapSlider(int controlId, QWidget* parent);

  // Full paths. The control takes the size of the normal channel picture.
  void SetTrackImages(const QString& active, const QString& normal);
  void SetThumbImages(const QString& active, const QString& normal);

  // Clamped to the range; with minimum above maximum the minimum wins.
  void SetPosition(int value);
  int GetPosition() const { return position_; }

  // Sets both ends and clamps the position into them.
  void SetRange(int minimum, int maximum);
  int minimum() const { return minimum_; }
  int maximum() const { return maximum_; }
  int pageSize() const { return pageSize_; }

  // The active flag: while false, only the channel is drawn and input is ignored.
  void SetActive(bool active);
  bool IsActive() const { return active_; }

  bool IsDragging() const { return dragging_; }
  // Ends a drag from outside (the connection ended): no drop is posted.
  void CancelDrag();

  int controlId() const { return controlId_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  SliderGeometry Geometry() const;
  void DragTo(int x);

  const int controlId_;
  int maximum_ = 100;
  int minimum_ = 0;
  int position_ = 0;
  int pageSize_ = 20;
  int trackWidth_ = 0;
  int trackHeight_ = 0;
  int thumbWidth_ = 0;
  int thumbHeight_ = 0;
  int dragOffset_ = 0;  // pointer x minus thumb centre where the thumb was grabbed
  bool trackSet_ = false;
  bool thumbSet_ = false;
  bool dragging_ = false;
  bool focused_ = false;
  bool active_ = true;
  QImage trackNormal_;
  QImage trackActive_;
  QImage thumbNormal_;
  QImage thumbActive_;
};

}  // namespace orvix
