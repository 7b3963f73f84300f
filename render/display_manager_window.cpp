// The display's window side: painting the off-screen picture, a new window size or pixel ratio,
// the window going away, what is where in it (panes, cameras, zooms) and the copies taken of
// the picture. All on the window thread, under the display's lock where the decode thread
// draws too.
#include <algorithm>
#include <cmath>

#include "render/display_manager.h"
#include "render/display_widget.h"

namespace orvix {

void DisplayManager::Paint(QPainter& painter) {
  std::lock_guard lock(mutex_);
  if (picture_.isNull()) PaintBackgroundLocked();
  if (picture_.isNull()) {
    painter.fillRect(painter.window(), Qt::blue);
    return;
  }
  if (pixelRatio_ != 1.0) {
    // One picture pixel to one screen pixel: the window's units are larger.
    painter.drawImage(QRectF(0, 0, picture_.width() / pixelRatio_, picture_.height() / pixelRatio_),
                      picture_.image());
    return;
  }
  painter.drawImage(0, 0, picture_.image());
}

void DisplayManager::Repaint() {
  if (window_ != nullptr) window_->update();
}

void DisplayManager::WindowResized(int width, int height, qreal pixelRatio) {
  std::optional<TimelineStripContent> timeline;
  {
    std::lock_guard lock(mutex_);
    if (released_ || width <= 0 || height <= 0) return;
    if (pixelRatio <= 0) pixelRatio = 1.0;
    const int pictureWidth = static_cast<int>(std::lround(width * pixelRatio));
    const int pictureHeight = static_cast<int>(std::lround(height * pixelRatio));
    if (pictureWidth == rect_.right - rect_.left && pictureHeight == rect_.bottom - rect_.top &&
        pixelRatio == pixelRatio_) {
      return;
    }
    pixelRatio_ = pixelRatio;
    rect_.right = rect_.left + pictureWidth;
    rect_.bottom = rect_.top + pictureHeight;
    panes_.Resize(pictureWidth, pictureHeight);
    PaintBackgroundLocked();
    RedrawLocked();
    timeline = overlay_.timeline().content();
  }
  // The strip made again at its new size (stretched from the old one until then).
  if (timeline) SetTimelineStrip(timeline);
}

void DisplayManager::WindowDestroyed() {
  window_ = nullptr;
  Release();
}

QWidget* DisplayManager::Window() const { return window_; }

QFont DisplayManager::Font() const {
  std::lock_guard lock(mutex_);
  return font_;
}

QImage DisplayManager::Snapshot() const {
  std::lock_guard lock(mutex_);
  return picture_.image().copy();
}

DisplayManager::StampedPicture DisplayManager::StampedSnapshot() const {
  std::lock_guard lock(mutex_);
  return {picture_.image().copy(), drawnStamp_};
}

int DisplayManager::ChannelAt(int x, int y) const {
  std::lock_guard lock(mutex_);
  const uint8_t pane = panes_.PaneAt(static_cast<int>(x * pixelRatio_), static_cast<int>(y * pixelRatio_));
  if (pane == PaneMap::kNoPane) return -1;
  const uint8_t channel = panes_.ChannelIn(pane);
  return channel == PaneMap::kNoPane ? -1 : channel;
}

QRect DisplayManager::PaneRectOf(int channel) const {
  if (channel < 0 || channel >= kChannelCount) return {};
  std::lock_guard lock(mutex_);
  const uint8_t pane = panes_.PaneOf(channel);
  const SplitLayout& layout = panes_.Current();
  if (pane == PaneMap::kNoPane || pane >= layout.paneCount || pane >= layout.panes.size()) return {};
  const PaneRect& r = layout.panes[pane];
  if (pixelRatio_ != 1.0) {  // in the window's units
    return QRectF(r.left / pixelRatio_, r.top / pixelRatio_, (r.right - r.left) / pixelRatio_,
                  (r.bottom - r.top) / pixelRatio_)
        .toRect();
  }
  return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

void DisplayManager::SetZoom(int channel, const PaneZoom& zoom) {
  if (channel < 0 || channel >= static_cast<int>(zooms_.size())) return;
  std::lock_guard lock(mutex_);
  zooms_[static_cast<size_t>(channel)] = ZoomAround(zoom, zoom.factor, 0.5, 0.5);  // kept within bounds
  RedrawLocked();
}

PaneZoom DisplayManager::ZoomOf(int channel) const {
  if (channel < 0 || channel >= static_cast<int>(zooms_.size())) return {};
  std::lock_guard lock(mutex_);
  return zooms_[static_cast<size_t>(channel)];
}

void DisplayManager::ResetZooms() {
  std::lock_guard lock(mutex_);
  if (zooms_ == std::array<PaneZoom, 4>{}) return;
  zooms_ = {};
  RedrawLocked();
}

bool DisplayManager::AnyZoomed() const {
  std::lock_guard lock(mutex_);
  return std::any_of(zooms_.begin(), zooms_.end(), [](const PaneZoom& z) { return z.Zoomed(); });
}

QImage DisplayManager::CameraPicture(int channel) const {
  std::lock_guard lock(mutex_);
  return frames_.CameraPicture(channel);
}

}  // namespace orvix
