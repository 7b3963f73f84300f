/*
 * Lets the operator draw a motion-search region by filtering the display window's mouse events. A
 * Ctrl+left press on a camera pane in search mode records the camera and start point and shows a
 * rubber band. Moves resize the band, clipped to that pane. The release turns the rectangle into
 * shares of the pane and hands it to the motion search. camera_ at -1 means no drag is under way,
 * and then every event passes on to the form's other handlers.
 */
#include "ui/region_drawing.h"

#include <QMouseEvent>

#include "ui/orvix_view.h"

namespace orvix {
namespace {

constexpr int kSmallestSide = 4;  // window pixels: less is a click, not a region

}  // namespace

RegionDrawing::RegionDrawing(OrvixView& view) : view_(view) {
  // The filter is installed only if the display has a window at construction; otherwise it never
  // sees events.
  if (QWidget* window = view_.display().Window()) window->installEventFilter(this);
}

RegionDrawing::~RegionDrawing() {
  if (QWidget* window = view_.display().Window()) window->removeEventFilter(this);
  delete band_;
}

// Example: a pane at (100,50) of 400×300 and a clipped rectangle at (150,80) of 100×150 give x
// 0.125, y 0.1, width 0.25 and height 0.5.
MotionRegion RegionDrawing::RegionOf(const QRect& drawn, const QRect& pane) {
  const QRect r = drawn.normalized().intersected(pane);
  // Clipping comes before the size test, so a drag that is mostly outside the pane can still fall
  // under 4 pixels and count as a click.
  if (pane.isEmpty() || r.width() < kSmallestSide || r.height() < kSmallestSide) return {};
  const double width = pane.width(), height = pane.height();
  return {(r.x() - pane.x()) / width, (r.y() - pane.y()) / height, r.width() / width, r.height() / height, true};
}

bool RegionDrawing::eventFilter(QObject* watched, QEvent* event) {
  QWidget* window = view_.display().Window();
  if (watched != window) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton || !(mouse->modifiers() & Qt::ControlModifier) || !view_.SearchModeShown()) {
        return false;
      }
      const QPoint at = mouse->position().toPoint();
      const int camera = view_.display().ChannelAt(at.x(), at.y());
      // Only panes 0..3 take regions. A zoomed pane is refused, because its pixels no longer span
      // the whole camera.
      if (camera < 0 || camera > 3 || view_.display().ZoomOf(camera).Zoomed()) return false;
      camera_ = camera;
      from_ = at;
      // The band is made once and parented to the window; the QPointer becomes null if the window
      // deletes it.
      if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle, window);
      band_->setGeometry(QRect(from_, QSize()));
      band_->show();
      return true;
    }
    case QEvent::MouseMove: {
      // Moves while no drag is under way are left to the other handlers.
      if (camera_ < 0) return false;
      const QRect pane = view_.display().PaneRectOf(camera_);
      band_->setGeometry(QRect(from_, static_cast<QMouseEvent*>(event)->position().toPoint()).normalized().intersected(pane));
      return true;
    }
    case QEvent::MouseButtonRelease: {
      if (camera_ < 0 || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
      // The drag ends before anything else, so later moves are no longer taken.
      const int camera = std::exchange(camera_, -1);
      band_->hide();
      const MotionRegion region = RegionOf(QRect(from_, static_cast<QMouseEvent*>(event)->position().toPoint()),
                                           view_.display().PaneRectOf(camera));
      // A click-sized release is still consumed, so it does not reach other handlers as a click.
      if (region.empty()) return true;
      view_.motion().SetDrawnRegion(camera, region);
      view_.motion().StartSearch(camera);
      return true;
    }
    default: return false;
  }
}

}  // namespace orvix
