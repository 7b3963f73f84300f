#pragma once
// RegionDrawing: the part of a camera a motion search watches, drawn on the video. In search
// mode a drag with Ctrl held on a camera's pane (not zoomed) draws a rectangle; on release it
// becomes that camera's region, in shares of the camera's width and height, and "Motion
// search..." opens with it. Window thread; it watches the display's window alongside the
// form's other mouse handling and takes only the Ctrl drags.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRubberBand>

#include "motion/motion_region.h"

namespace orvix {

class OrvixView;

class RegionDrawing : public QObject {
 public:
  explicit RegionDrawing(OrvixView& view);
  ~RegionDrawing() override;

  // The region a rectangle drawn on a pane stands for (window pixels, both); empty when the
  // rectangle is too small to be meant (a click).
  static MotionRegion RegionOf(const QRect& drawn, const QRect& pane);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  OrvixView& view_;
  int camera_ = -1;  // drawing on this camera's pane; -1: not drawing
  QPoint from_;
  QPointer<QRubberBand> band_;
};

}  // namespace orvix
