/*
 * Runs the display's life, its frame intake and its drawing under the one mutex. Init and Release
 * bracket the state: Init names the channels and allocates the frame store, and Release drops it
 * and marks the manager released, so frames and blocks are refused until Init runs again. Create
 * makes the hidden widget, the font and the background picture; until that picture exists,
 * DrawLocked does nothing. SubmitFrame only stores a frame; DrawLocked stretches it into the
 * picture for the layout, draws the borders, titles and stamp, and each public wrapper asks for a
 * repaint once it has unlocked.
 */
#include "render/display_manager.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <new>

#include <QFontMetrics>

#include "render/camera_quadrant.h"
#include "render/colour_ref.h"
#include "render/display_widget.h"
#include "render/render_log.h"

namespace orvix {
namespace {

// Point size of the window font, turned into pixels with the window's vertical dots per inch in
// Create.
constexpr int kFontPoints = 9;
// Layout 1 never shows the 4 outer columns of a quadrant.
constexpr int kHiddenColumns = 4;

}  // namespace

DisplayManager::DisplayManager() : repaints_([this] { Repaint(); }) { Init(); }

DisplayManager::~DisplayManager() {
  delete window_;  // its destructor releases us as well
  Release();
}

// Returns every picture-related member to its state before Create, so that Init after Release
// starts the manager afresh.
void DisplayManager::DropPictureLocked() {
  picture_.Reset();
  drawnStamp_.reset();
  lastFrameTime_.reset();
  overlay_.Clear();
  borders_.Forget();
  font_ = QFont();
  rect_ = {};
  pixelRatio_ = 1.0;
  borderColour_ = 0xFFFFFF;
}

// After Release it answers nullptr; otherwise the frame store decides whether it can offer a block
// of that size.
uint8_t* DisplayManager::FrameBlock(size_t bytes) {
  std::lock_guard lock(mutex_);
  if (released_) return nullptr;
  return frames_.Block(bytes);
}

void DisplayManager::Init() {
  std::lock_guard lock(mutex_);
  DropPictureLocked();
  // Each title is its ASCII text widened unit by unit (channel 0 gets Camera 01). The record was
  // reset first, so the units after the text stay zero and end the title.
  for (int c = 0; c < kChannelCount; ++c) {
    ChannelRecord& record = channels_[static_cast<size_t>(c)];
    record = ChannelRecord{};
    char text[DisplayOverlay::kTitleUnits];
    std::snprintf(text, sizeof text, "Camera %02d", c + 1);
    for (size_t i = 0; text[i] != '\0'; ++i) record.title[i] = static_cast<char16_t>(text[i]);
  }
  panes_.Init();
  // Cleared before allocating, so a failed allocation reads in SubmitFrame's refusal as lack of
  // memory, not as a release.
  released_ = false;
  frames_.Allocate();
  lastRefusal_.clear();
  loggedRefusal_.clear();
}

bool DisplayManager::Create(QWidget* parent, const DisplayRect& rect) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // One window per manager; an empty or inverted rect, such as right equal to left, is refused
  // before any widget exists.
  if (window_ != nullptr || width <= 0 || height <= 0) return false;
  {
    std::lock_guard lock(mutex_);
    if (released_) {
      // Its layouts and frame are gone until Init makes them again.
      qCWarning(lcRender) << "a released display cannot make a window before it is set up again";
      return false;
    }
  }
  // The widget is made without the lock; the mutex is taken again only to install it and set up
  // the picture.
  auto* window = new DisplayWidget(*this, parent);
  window->setGeometry(rect.left, rect.top, width, height);
  window->hide();

  std::lock_guard lock(mutex_);
  window_ = window;
  rect_ = rect;
  pixelRatio_ = 1.0;
  panes_.FitWindow(width, height);
  const int dotsPerInch = window->logicalDpiY();
  overlay_.SetDotsPerInch(dotsPerInch);
  borders_.Forget();
  font_ = QFont(QStringLiteral("Fixedsys"));
  font_.setStyleHint(QFont::TypeWriter);
  font_.setFixedPitch(true);
  font_.setPixelSize(PointsToPixels(kFontPoints, dotsPerInch));
  font_.setWeight(QFont::Light);
  window->setFont(font_);
  overlay_.SetWindowHeight(height);
  // Makes the background picture at the window's size and draws every pane's border and title on
  // it.
  PaintBackgroundLocked();
  return true;
}

void DisplayManager::SetLayout(int layout, const uint8_t* channels) {
  if (layout < 0 || layout >= kLayoutCount || channels == nullptr) return;
  std::unique_lock lock(mutex_);
  // A change of layout marks every channel inactive without drawing, so titles and the stamp come
  // back with the next submitted frame.
  if (layout != panes_.Layout()) ResetLocked(false);
  const uint32_t mask = panes_.Assign(layout, channels);
  const bool drawn = DrawLocked(mask);
  lock.unlock();
  // The repaint is requested only after unlocking, so the poster is never called with the mutex
  // held.
  if (drawn) repaints_.Request();
}

int DisplayManager::Layout() const {
  std::lock_guard lock(mutex_);
  return panes_.Layout();
}

void DisplayManager::Reset(bool full) {
  std::unique_lock lock(mutex_);
  const bool drawn = ResetLocked(full);
  lock.unlock();
  if (drawn) repaints_.Request();
}

bool DisplayManager::ResetLocked(bool full) {
  // Every reset deactivates all channels. A full one also clears the no-video mark, the zooms and
  // the logged refusal, greys the frame store and redraws every channel.
  for (ChannelRecord& record : channels_) record.active = false;
  if (!full) return false;
  overlay_.SetNoVideo(false);
  zooms_ = {};
  loggedRefusal_.clear();  // a new stream: its refusals are told afresh
  frames_.ResetGrey();
  return DrawLocked(0xFFFF);
}

uint32_t DisplayManager::SubmitFrame(const BitmapInfo& header, const uint8_t* pixels,
                                     const DateTimeRecord& time) {
  return SubmitFrame(ContiguousFrame(header, pixels), time);
}

uint32_t DisplayManager::SubmitFrame(const ComposedFrame& frame, const DateTimeRecord& time) {
  std::lock_guard lock(mutex_);
  // The first reason found wins: released, then no buffer memory, then whatever the frame store
  // finds wrong with the frame. An empty reason means the frame is accepted.
  const std::string reason = !frames_.HasBuffer() ? (released_ ? "the display has been released"
                                                               : "the display has no memory for its frame buffer")
                                                  : frames_.Refusal(frame);
  if (!reason.empty()) {
    RefuseLocked(reason.c_str());
    return 0;
  }
  frames_.Take(frame);
  // Stamping channels 0..3 is what makes them active for the next draw; nothing is drawn here, and
  // the caller draws the mask returned.
  for (int c = 0; c < 4; ++c) {
    channels_[static_cast<size_t>(c)].time = time;
    channels_[static_cast<size_t>(c)].active = true;
  }
  // The logged refusal is kept, so a reason that comes back after good frames is not logged again
  // until a full reset or Init.
  lastRefusal_.clear();
  lastFrameTime_ = time;
  overlay_.SetNoVideo(false);  // the video flows again
  return kSubmittedChannels;
}

void DisplayManager::RefuseLocked(const char* reason) {
  lastRefusal_ = reason;
  // Repeats are kept quiet: the same oversized frame refused on every call is logged once.
  if (loggedRefusal_ == reason) return;
  loggedRefusal_ = reason;
  qCWarning(lcRender) << "frame refused:" << reason;
}

void DisplayManager::Draw(uint32_t mask) {
  bool drawn = false;
  {
    std::lock_guard lock(mutex_);
    drawn = DrawLocked(mask);
  }
  if (drawn) repaints_.Request();
}

bool DisplayManager::DrawLocked(uint32_t mask) {
  if (picture_.isNull()) return false;  // no window yet, or released
  const int width = frames_.Width();
  const int height = frames_.Height();
  const int layoutNumber = panes_.Layout();
  // The frame is stretched only when something is to be drawn and the store holds a picture;
  // otherwise the old pixels stay under the borders and overlay.
  if (mask != 0 && frames_.HasBuffer() && width > 0 && height > 0) {
    // Layout 1 stretches only the first channel that has a pane, narrowed and zoomed. Layout 2
    // stretches the whole frame and then each zoomed camera over its own pane. Other layouts leave
    // the pixels as they are.
    if (layoutNumber == 1) {
      for (int c = 0; c < 4; ++c) {
        if (panes_.PaneOf(c) == PaneMap::kNoPane) continue;
        StretchFrameLocked(ZoomedRegion(CameraRegionLocked(c), zooms_[static_cast<size_t>(c)]));
        break;
      }
    } else if (layoutNumber == 2) {
      StretchFrameLocked({0, width, 0, height});
      StretchZoomedPanesLocked();
    }
  }

  QPainter& painter = picture_.painter();
  if (mask != 0) {
    const SplitLayout& layout = panes_.Current();
    for (int c = 0; c < kChannelCount; ++c) {
      const uint8_t pane = panes_.PaneOf(c);
      // A pane number beyond this layout's panes (the identity map after Create covers 25)
      // has no rectangle to draw in.
      if ((mask & (1u << c)) == 0 || pane == PaneMap::kNoPane || pane >= layout.paneCount) continue;
      DrawPaneLocked(pane, layout.panes[pane]);
    }
  }
  // Only channel 0's time is stamped. A non-zero mask with channel 0 inactive forgets the stamp,
  // and a zero mask keeps it, since nothing was drawn over it.
  const ChannelRecord& first = channels_[0];
  if (first.active) {
    drawnStamp_ = first.time;
  } else if (mask != 0) {
    drawnStamp_.reset();  // the frame drawn over the place of the last stamp
  }
  // The picture kinds come last, so the stamp, marks and boxes lie over the frame and the pane
  // titles.
  overlay_.DrawPictureKinds(painter, first.active ? std::optional<DateTimeRecord>(first.time) : std::nullopt);
  return true;
}

std::optional<DateTimeRecord> DisplayManager::LastFrameTime() const {
  std::lock_guard lock(mutex_);
  return lastFrameTime_;
}

FrameRegion DisplayManager::CameraRegionLocked(int channel) const {
  // One pane hides the quadrant's outer columns.
  return CameraFrameRegion(channel, frames_.Width(), frames_.Height(), panes_.Layout() == 1 ? kHiddenColumns : 0);
}

void DisplayManager::StretchZoomedPanesLocked() {
  const SplitLayout& layout = panes_.Current();
  for (int c = 0; c < 4; ++c) {
    const PaneZoom& zoom = zooms_[static_cast<size_t>(c)];
    const uint8_t pane = panes_.PaneOf(c);
    if (!zoom.Zoomed() || pane == PaneMap::kNoPane || pane >= layout.paneCount) continue;
    const PaneRect& r = layout.panes[pane];
    // Clipped to the picture: a pane with right 1000 on a 960-wide picture keeps 960 - left
    // columns, and an empty result is skipped.
    const int paneWidth = std::min<int>(r.right, picture_.width()) - r.left;
    const int paneHeight = std::min<int>(r.bottom, picture_.height()) - r.top;
    if (paneWidth <= 0 || paneHeight <= 0) continue;
    const int stride = picture_.Stride();
    // The target starts at the pane's top-left pixel and keeps the picture's stride, so the
    // stretch writes only inside the pane.
    const Rgb32Target target{picture_.Pixels() + ptrdiff_t{r.top} * stride + r.left, stride, paneWidth,
                             paneHeight};
    paneStretcher_.Stretch(frames_.Pixels(), ZoomedRegion(CameraRegionLocked(c), zoom), target);
  }
}

void DisplayManager::RedrawLocked() {
  if (DrawLocked(0xFFFF)) repaints_.Request();
}

void DisplayManager::StretchFrameLocked(const FrameRegion& region) {
  const Rgb32Target target{picture_.Pixels(), picture_.Stride(), picture_.width(), picture_.height()};
  stretcher_.Stretch(frames_.Pixels(), region, target);
}

void DisplayManager::DrawPaneLocked(int pane, const PaneRect& r) {
  // A pane with no channel gets neither border nor title; an inactive channel keeps its border but
  // loses its title.
  const uint8_t c = panes_.ChannelIn(pane);
  if (c == PaneMap::kNoPane) return;
  const PaneStyle style = panes_.StyleOf(pane);
  uint32_t* bits = picture_.Pixels();
  borders_.Draw({picture_.painter(), bits, picture_.Stride(), picture_.size()}, pane, r,
                style.penWidth, ColourFromRef(borderColour_));

  const ChannelRecord& channel = channels_[c];
  if (!channel.active) return;
  overlay_.DrawPaneKinds(picture_.painter(), c, channel.title, QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)),
                         style.fontPoints);
}

void DisplayManager::PaintBackgroundLocked() {
  drawnStamp_.reset();
  // If the picture cannot be made, only the stamp is dropped; Paint tries again on its next call.
  if (!picture_.Make(QSize(rect_.right - rect_.left, rect_.bottom - rect_.top), ColourFromRef(kBackgroundColour))) {
    return;
  }
  overlay_.SetPictureSize(picture_.size());
  borders_.Forget();  // found for another size
  const SplitLayout& layout = panes_.Current();
  for (int pane = 0; pane < layout.paneCount; ++pane) {
    DrawPaneLocked(pane, layout.panes[static_cast<size_t>(pane)]);
  }
}

// Afterwards SubmitFrame refuses every frame as released, Create refuses too, and the titles are
// empty until Init runs again.
void DisplayManager::Release() {
  std::lock_guard lock(mutex_);
  DropPictureLocked();
  frames_.Free();
  released_ = true;
  channels_ = {};
  panes_.Release();
  frames_.ClearHeader();
}

void DisplayManager::SetShowTitle(bool show) {
  std::lock_guard lock(mutex_);
  overlay_.SetShowTitles(show);
}

// Only stored; the colour shows on the next draw, since nothing is redrawn here.
void DisplayManager::SetBorderColour(uint32_t colourRef) {
  std::lock_guard lock(mutex_);
  borderColour_ = colourRef;
}

void DisplayManager::SetTitle(int channel, std::u16string_view title) {
  // Channels out of range are ignored. The title is cut to one unit less than its record and the
  // rest zero-filled, so it always ends in a zero unit: a 50-unit record keeps the first 49 of a
  // 60-unit title.
  if (channel < 0 || channel >= kChannelCount) return;
  std::lock_guard lock(mutex_);
  auto& units = channels_[static_cast<size_t>(channel)].title;
  units.fill(u'\0');
  std::copy_n(title.begin(), std::min(title.size(), units.size() - 1), units.begin());
}

std::string DisplayManager::LastRefusal() const {
  std::lock_guard lock(mutex_);
  return lastRefusal_;
}

BitmapInfo DisplayManager::FrameHeader() const {
  std::lock_guard lock(mutex_);
  return frames_.Header();
}

}  // namespace orvix
