#include "render/display_manager.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <new>

#include <QFontMetrics>

#include "render/colour_ref.h"
#include "render/display_widget.h"
#include "render/outlined_text.h"
#include "render/render_log.h"
#include "wire/calendar.h"

namespace orvix {
namespace {

constexpr int kResetWidth = 640;
constexpr int kResetHeight = 480;
constexpr size_t kResetBytes = size_t{kResetWidth} * kResetHeight * 3;  // 921,600
// The stretcher reads a little past a row's last pixel.
constexpr size_t kFrameSpareBytes = BilinearStretcher::kReadPastEnd;
constexpr int kFontPoints = 9;
// Layout 1 never shows the 4 outer columns of a quadrant.
constexpr int kHiddenColumns = 4;

BitmapInfo ResetHeader() {
  BitmapInfo info = MakeBgr24Header(kResetWidth, kResetHeight);
  info.header.sizeImage = static_cast<uint32_t>(kResetBytes);
  return info;
}

}  // namespace

DisplayManager::DisplayManager() : repaints_([this] { Repaint(); }) { Init(); }

DisplayManager::~DisplayManager() {
  delete window_;  // its destructor releases us as well
  Release();
}

void DisplayManager::DropPictureLocked() {
  EndPainterLocked();
  background_ = QImage();
  drawnStamp_.reset();
  marks_.Forget();
  timeline_.Clear();
  lastFrameTime_.reset();
  pictureMissing_ = false;
  overlay_.Forget();
  borders_.Forget();
  font_ = QFont();
  rect_ = {};
  pixelRatio_ = 1.0;
  showTitle_ = false;
  borderColour_ = 0xFFFFFF;
}

void DisplayManager::FreeBlock::operator()(uint8_t* block) const { std::free(block); }

DisplayManager::FrameBufferPointer DisplayManager::AllocateFrameBuffer() {
  return FrameBufferPointer(static_cast<uint8_t*>(std::calloc(kFrameBufferBytes + kFrameSpareBytes, 1)));
}

uint8_t* DisplayManager::FrameBlock(size_t bytes) {
  if (bytes > kFrameBufferBytes) return nullptr;
  std::lock_guard lock(mutex_);
  if (released_) return nullptr;
  if (!frameBlock_) {
    frameBlock_ = AllocateFrameBuffer();
    if (!frameBlock_) {
      qCWarning(lcRender) << "no memory for a second frame buffer: every frame is copied into the first";
    }
  }
  return frameBlock_.get();
}

void DisplayManager::Init() {
  std::lock_guard lock(mutex_);
  DropPictureLocked();
  for (int c = 0; c < kChannelCount; ++c) {
    ChannelRecord& record = channels_[static_cast<size_t>(c)];
    record = ChannelRecord{};
    char text[DisplayOverlay::kTitleUnits];
    std::snprintf(text, sizeof text, "Camera %02d", c + 1);
    for (size_t i = 0; text[i] != '\0'; ++i) record.title[i] = static_cast<char16_t>(text[i]);
  }
  panes_.Init();
  released_ = false;
  frameBuffer_ = AllocateFrameBuffer();
  if (!frameBuffer_) {
    qCWarning(lcRender) << "no memory for the frame buffer of" << kFrameBufferBytes + kFrameSpareBytes
                        << "bytes: no frame will be shown";
  }
  ResetFrameLocked();
  lastRefusal_.clear();
  loggedRefusal_.clear();
}

bool DisplayManager::Create(QWidget* parent, const DisplayRect& rect) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (window_ != nullptr || width <= 0 || height <= 0) return false;
  {
    std::lock_guard lock(mutex_);
    if (released_) {
      // Its layouts and frame are gone until Init makes them again.
      qCWarning(lcRender) << "a released display cannot make a window before it is set up again";
      return false;
    }
  }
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
  marks_.SetWindowHeight(height);
  PaintBackgroundLocked();
  return true;
}

void DisplayManager::SetLayout(int layout, const uint8_t* channels) {
  if (layout < 0 || layout >= kLayoutCount || channels == nullptr) return;
  std::unique_lock lock(mutex_);
  if (layout != panes_.Layout()) ResetLocked(false);
  const uint32_t mask = panes_.Assign(layout, channels);
  const bool drawn = DrawLocked(mask);
  lock.unlock();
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
  for (ChannelRecord& record : channels_) record.active = false;
  if (!full) return false;
  marks_.SetNoVideo(false);
  zooms_ = {};
  loggedRefusal_.clear();  // a new stream: its refusals are told afresh
  ResetFrameLocked();
  return DrawLocked(0xFFFF);
}

void DisplayManager::ResetFrameLocked() {
  frameHeader_ = ResetHeader();
  if (frameBuffer_) std::memset(frameBuffer_.get(), kResetGrey, kResetBytes);
}

uint32_t DisplayManager::SubmitFrame(const BitmapInfo& header, const uint8_t* pixels,
                                     const DateTimeRecord& time) {
  return SubmitFrame(ContiguousFrame(header, pixels), time);
}

uint32_t DisplayManager::SubmitFrame(const ComposedFrame& frame, const DateTimeRecord& time) {
  std::lock_guard lock(mutex_);
  const BitmapInfoHeader& header = frame.header.header;
  const int32_t width = header.width;
  const int32_t height = header.height;
  const size_t bytes = Bgr24FrameBytes(header);
  char reason[128] = "";
  if (!frameBuffer_) {
    std::snprintf(reason, sizeof reason, "%s",
                  released_ ? "the display has been released"
                            : "the display has no memory for its frame buffer");
  } else if (header.bitCount != 24 || frame.first == nullptr ||
             (frame.secondBytes != 0 && frame.second == nullptr)) {
    std::snprintf(reason, sizeof reason, "only 24-bit frames are shown (got %u bits)",
                  static_cast<unsigned>(header.bitCount));
  } else if (width <= 0 || height <= 0) {
    std::snprintf(reason, sizeof reason, "frame of %d x %d is not a bottom-up picture",
                  static_cast<int>(width), static_cast<int>(height));
  } else if (width > kMaxFrameWidth || height > kMaxFrameHeight) {
    std::snprintf(reason, sizeof reason, "frame of %d x %d is larger than %d x %d",
                  static_cast<int>(width), static_cast<int>(height), kMaxFrameWidth,
                  kMaxFrameHeight);
  } else if (frame.firstBytes > bytes || frame.secondBytes != bytes - frame.firstBytes) {
    // Written as two comparisons so that no sum of the parts can wrap around.
    std::snprintf(reason, sizeof reason, "frame of %d x %d takes %zu bytes, its parts hold %zu and %zu",
                  static_cast<int>(width), static_cast<int>(height), bytes, frame.firstBytes,
                  frame.secondBytes);
  }
  if (reason[0] != '\0') {
    RefuseLocked(reason);
    return 0;
  }
  frameHeader_ = frame.header;
  const uint8_t* block = frameBlock_.get();
  if (block != nullptr && frame.first == block && (frame.secondBytes == 0 || frame.second == block + frame.firstBytes)) {
    std::swap(frameBuffer_, frameBlock_);
  } else {
    frame.CopyTo(frameBuffer_.get());
  }
  for (int c = 0; c < 4; ++c) {
    channels_[static_cast<size_t>(c)].time = time;
    channels_[static_cast<size_t>(c)].active = true;
  }
  lastRefusal_.clear();
  lastFrameTime_ = time;
  marks_.SetNoVideo(false);  // the video flows again
  return kSubmittedChannels;
}

void DisplayManager::RefuseLocked(const char* reason) {
  lastRefusal_ = reason;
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
  if (background_.isNull()) return false;  // no window yet, or released
  const int width = frameHeader_.header.width;
  const int height = std::abs(frameHeader_.header.height);
  const int layoutNumber = panes_.Layout();
  if (mask != 0 && frameBuffer_ && width > 0 && height > 0) {
    if (layoutNumber == 1) {
      // Channel c sits in quadrant c: 0 upper-left, 1 upper-right, 2 lower-left, 3 lower-right;
      // memory rows count from the bottom of the picture.
      for (int c = 0; c < 4; ++c) {
        if (panes_.PaneOf(c) == PaneMap::kNoPane) continue;
        StretchFrameLocked(ZoomedRegion(CameraRegionLocked(c, width, height), zooms_[static_cast<size_t>(c)]));
        break;
      }
    } else if (layoutNumber == 2) {
      StretchFrameLocked({0, width, 0, height});
      StretchZoomedPanesLocked(width, height);
    }
  }

  OpenPainterLocked();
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
  const ChannelRecord& first = channels_[0];
  if (first.active) {
    overlay_.DrawStamp(painter_, first.time);
    drawnStamp_ = first.time;
  } else if (mask != 0) {
    drawnStamp_.reset();  // the frame drawn over the place of the last stamp
  }
  marks_.Draw(painter_, background_.size(), overlay_);
  if (timeline_.shown()) {
    timeline_.Draw(painter_, background_.size(),
                   first.active ? std::optional<int64_t>(SecondsFromRecord(first.time)) : std::nullopt);
  }
  if (overlay_.HasHelp()) overlay_.DrawHelp(painter_, background_.size());
  return true;
}

void DisplayManager::SetStatisticsLines(const QStringList& lines) {
  // Made outside the lock: the decode thread draws meanwhile.
  const QImage picture = DisplayMarks::StatisticsPicture(lines);
  ChangeMarks([&] {
    marks_.SetStatistics(lines, picture);
    return true;
  });
}

QStringList DisplayManager::StatisticsLines() const {
  std::lock_guard lock(mutex_);
  return marks_.statisticsLines();
}

void DisplayManager::SetTimelineStrip(const std::optional<TimelineStripContent>& content) {
  if (!content) {
    ChangeMarks([&] {
      if (!timeline_.shown()) return false;
      timeline_.Clear();
      return true;
    });
    return;
  }
  QSize size;
  {
    std::lock_guard lock(mutex_);
    if (background_.isNull()) return;
    size = TimelineStrip::Place(background_.size()).size();
    if (timeline_.content() == content && timeline_.pictureSize() == size) return;
  }
  // Drawn outside the lock: the decode thread draws frames meanwhile.
  const QImage picture = TimelineStrip::Picture(*content, size);
  ChangeMarks([&] {
    timeline_.Set(*content, picture);
    return true;
  });
}

bool DisplayManager::TimelineStripShown() const {
  std::lock_guard lock(mutex_);
  return timeline_.shown();
}

std::optional<double> DisplayManager::TimelineFractionAt(QPoint at) const {
  std::lock_guard lock(mutex_);
  if (!timeline_.shown() || background_.isNull()) return std::nullopt;
  const QPoint picturePoint(static_cast<int>(std::lround(at.x() * pixelRatio_)),
                            static_cast<int>(std::lround(at.y() * pixelRatio_)));
  const QRect place = TimelineStrip::Place(background_.size());
  if (!place.contains(picturePoint)) return std::nullopt;
  return TimelineStrip::FractionAt(place, picturePoint.x());
}

void DisplayManager::SetNoVideoMark(bool shown) {
  ChangeMarks([&] { return marks_.SetNoVideo(shown); });
}

bool DisplayManager::NoVideoMarkShown() const {
  std::lock_guard lock(mutex_);
  return marks_.noVideo();
}

void DisplayManager::SetSpeedMark(const QString& text) {
  ChangeMarks([&] { return marks_.SetSpeed(text); });
}

QString DisplayManager::SpeedMark() const {
  std::lock_guard lock(mutex_);
  return marks_.speed();
}

std::optional<DateTimeRecord> DisplayManager::LastFrameTime() const {
  std::lock_guard lock(mutex_);
  return lastFrameTime_;
}

FrameRegion DisplayManager::CameraRegionLocked(int channel, int width, int height) const {
  // Channel c sits in quadrant c: 0 upper-left, 1 upper-right, 2 lower-left, 3 lower-right;
  // memory rows count from the bottom of the picture. One pane hides the outer columns.
  const int hidden = panes_.Layout() == 1 ? kHiddenColumns : 0;
  const bool left = channel % 2 == 0;
  const bool upper = channel < 2;
  return {left ? hidden : width / 2, left ? width / 2 : width - hidden, upper ? height / 2 : 0,
          upper ? height : height / 2};
}

void DisplayManager::StretchZoomedPanesLocked(int width, int height) {
  const SplitLayout& layout = panes_.Current();
  for (int c = 0; c < 4; ++c) {
    const PaneZoom& zoom = zooms_[static_cast<size_t>(c)];
    const uint8_t pane = panes_.PaneOf(c);
    if (!zoom.Zoomed() || pane == PaneMap::kNoPane || pane >= layout.paneCount) continue;
    const PaneRect& r = layout.panes[pane];
    const int paneWidth = std::min<int>(r.right, background_.width()) - r.left;
    const int paneHeight = std::min<int>(r.bottom, background_.height()) - r.top;
    if (paneWidth <= 0 || paneHeight <= 0) continue;
    const int stride = background_.bytesPerLine() / 4;
    const Bgr24Frame frame{frameBuffer_.get(), ptrdiff_t{3} * frameHeader_.header.width};
    const Rgb32Target target{PictureBitsLocked() + ptrdiff_t{r.top} * stride + r.left, stride, paneWidth,
                             paneHeight};
    paneStretcher_.Stretch(frame, ZoomedRegion(CameraRegionLocked(c, width, height), zoom), target);
  }
}

void DisplayManager::RedrawLocked() {
  if (DrawLocked(0xFFFF)) repaints_.Request();
}

void DisplayManager::StretchFrameLocked(const FrameRegion& region) {
  const Bgr24Frame frame{frameBuffer_.get(), ptrdiff_t{3} * frameHeader_.header.width};
  const Rgb32Target target{PictureBitsLocked(), background_.bytesPerLine() / 4,
                           background_.width(), background_.height()};
  stretcher_.Stretch(frame, region, target);
}

uint32_t* DisplayManager::PictureBitsLocked() {
  // The painter keeps drawing into the memory it was opened on; should the picture ever have
  // been shared and copied on this write access, the painter must follow it.
  uchar* bits = background_.bits();
  if (painter_.isActive() && bits != painterBits_) {
    painter_.end();
    OpenPainterLocked();
  }
  return reinterpret_cast<uint32_t*>(bits);
}

void DisplayManager::OpenPainterLocked() {
  if (painter_.isActive() || background_.isNull()) return;
  painter_.begin(&background_);
  painterBits_ = background_.bits();
}

void DisplayManager::EndPainterLocked() {
  if (painter_.isActive()) painter_.end();
  painterBits_ = nullptr;
}

void DisplayManager::DrawPaneLocked(int pane, const PaneRect& r) {
  const uint8_t c = panes_.ChannelIn(pane);
  if (c == PaneMap::kNoPane) return;
  const PaneStyle style = panes_.StyleOf(pane);
  uint32_t* bits = PictureBitsLocked();
  borders_.Draw({painter_, bits, background_.bytesPerLine() / 4, background_.size()}, pane, r,
                style.penWidth, ColourFromRef(borderColour_));

  const ChannelRecord& channel = channels_[c];
  if (!showTitle_ || !channel.active) return;
  overlay_.DrawTitle(painter_, c, channel.title, r, style.fontPoints);
}

void DisplayManager::PaintBackgroundLocked() {
  const int width = rect_.right - rect_.left;
  const int height = rect_.bottom - rect_.top;
  EndPainterLocked();
  drawnStamp_.reset();
  if (width <= 0 || height <= 0) {
    background_ = QImage();
    return;
  }
  background_ = QImage(width, height, QImage::Format_RGB32);
  if (background_.isNull()) {
    // Painting tries again; the log hears of it once.
    if (!pictureMissing_) {
      qCWarning(lcRender) << "no memory for the" << width << "x" << height
                          << "off-screen picture: the display stays blue";
    }
    pictureMissing_ = true;
    return;
  }
  pictureMissing_ = false;
  background_.fill(ColourFromRef(kBackgroundColour));
  borders_.Forget();  // found for another size
  OpenPainterLocked();
  const SplitLayout& layout = panes_.Current();
  for (int pane = 0; pane < layout.paneCount; ++pane) {
    DrawPaneLocked(pane, layout.panes[static_cast<size_t>(pane)]);
  }
}

void DisplayManager::Paint(QPainter& painter) {
  std::lock_guard lock(mutex_);
  if (background_.isNull()) PaintBackgroundLocked();
  if (background_.isNull()) {
    painter.fillRect(painter.window(), Qt::blue);
    return;
  }
  if (pixelRatio_ != 1.0) {
    // One picture pixel to one screen pixel: the window's units are larger.
    painter.drawImage(QRectF(0, 0, background_.width() / pixelRatio_, background_.height() / pixelRatio_),
                      background_);
    return;
  }
  painter.drawImage(0, 0, background_);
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
    overlay_.SetPictureSize(pictureWidth, pictureHeight);
    PaintBackgroundLocked();
    RedrawLocked();
    timeline = timeline_.content();
  }
  // The strip made again at its new size (stretched from the old one until then).
  if (timeline) SetTimelineStrip(timeline);
}

void DisplayManager::WindowDestroyed() {
  window_ = nullptr;
  Release();
}

void DisplayManager::Release() {
  std::lock_guard lock(mutex_);
  DropPictureLocked();
  frameBuffer_.reset();
  released_ = true;
  channels_ = {};
  panes_.Release();
  frameHeader_ = BitmapInfo{};
  frameHeader_.header.size = 0;  // all zero, not even a header size
  frameHeader_.header.planes = 0;
}

void DisplayManager::SetShowTitle(bool show) {
  std::lock_guard lock(mutex_);
  showTitle_ = show;
}

void DisplayManager::SetBorderColour(uint32_t colourRef) {
  std::lock_guard lock(mutex_);
  borderColour_ = colourRef;
}

void DisplayManager::SetTitle(int channel, std::u16string_view title) {
  if (channel < 0 || channel >= kChannelCount) return;
  std::lock_guard lock(mutex_);
  auto& units = channels_[static_cast<size_t>(channel)].title;
  units.fill(u'\0');
  std::copy_n(title.begin(), std::min(title.size(), units.size() - 1), units.begin());
}

QWidget* DisplayManager::Window() const { return window_; }

QFont DisplayManager::Font() const {
  std::lock_guard lock(mutex_);
  return font_;
}

QImage DisplayManager::Snapshot() const {
  std::lock_guard lock(mutex_);
  return background_.copy();
}

DisplayManager::StampedPicture DisplayManager::StampedSnapshot() const {
  std::lock_guard lock(mutex_);
  return {background_.copy(), drawnStamp_};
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
  if (channel < 0 || channel >= 4) return {};
  std::lock_guard lock(mutex_);
  const int width = frameHeader_.header.width;
  const int height = std::abs(frameHeader_.header.height);
  if (!frameBuffer_ || width < 2 || height < 2) return {};
  const int cameraWidth = width / 2;
  const int cameraHeight = height / 2;
  const int left = channel % 2 == 0 ? 0 : width / 2;
  const int bottomRow = channel < 2 ? height / 2 : 0;  // memory rows count from the bottom
  QImage picture(cameraWidth, cameraHeight, QImage::Format_RGB888);
  if (picture.isNull()) {
    qCWarning(lcRender) << "no memory for a" << cameraWidth << "x" << cameraHeight << "camera picture";
    return {};
  }
  const size_t pitch = size_t{3} * static_cast<size_t>(width);
  for (int y = 0; y < cameraHeight; ++y) {
    const uint8_t* source = frameBuffer_.get() + static_cast<size_t>(bottomRow + cameraHeight - 1 - y) * pitch +
                            size_t{3} * static_cast<size_t>(left);
    uchar* out = picture.scanLine(y);
    for (int x = 0; x < cameraWidth; ++x) {  // blue, green, red in memory; red first in the picture
      out[3 * x] = source[3 * x + 2];
      out[3 * x + 1] = source[3 * x + 1];
      out[3 * x + 2] = source[3 * x];
    }
  }
  return picture;
}

void DisplayManager::SetHelp(const QStringList& lines) {
  std::lock_guard lock(mutex_);
  overlay_.SetHelp(lines);
  RedrawLocked();
}

std::string DisplayManager::LastRefusal() const {
  std::lock_guard lock(mutex_);
  return lastRefusal_;
}

BitmapInfo DisplayManager::FrameHeader() const {
  std::lock_guard lock(mutex_);
  return frameHeader_;
}

}  // namespace orvix
