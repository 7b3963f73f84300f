#include "render/display_manager.h"

#include <QMetaObject>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/display_widget.h"
#include "render/outlined_text.h"

namespace orvix {
namespace {

constexpr int kResetWidth = 640;
constexpr int kResetHeight = 480;
constexpr size_t kResetBytes = size_t{kResetWidth} * kResetHeight * 3;  // 921,600
// The stretcher reads a little past a row's last pixel.
constexpr size_t kFrameSpareBytes = BilinearStretcher::kReadPastEnd;
constexpr int kPaneInset = 4;
constexpr int kStampPoints = 14;
constexpr int kFontPoints = 9;
// Layout 1 never shows the 4 outer columns of a quadrant.
constexpr int kHiddenColumns = 4;

QColor ColourFromRef(uint32_t ref) {
  return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF),
                static_cast<int>((ref >> 16) & 0xFF));
}

BitmapInfo ResetHeader() {
  BitmapInfo info = MakeBgr24Header(kResetWidth, kResetHeight);
  info.header.sizeImage = static_cast<uint32_t>(kResetBytes);
  return info;
}

QFont ArialOfPoints(int points, int dotsPerInch) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(PointsToPixels(points, dotsPerInch));
  font.setWeight(QFont::Normal);
  return font;
}

QString TitleText(const std::array<char16_t, DisplayManager::kTitleUnits>& title) {
  const auto end = std::find(title.begin(), title.end(), u'\0');
  return QString::fromUtf16(title.data(), static_cast<qsizetype>(end - title.begin()));
}

}  // namespace

DisplayManager::DisplayManager() { Init(); }

DisplayManager::~DisplayManager() {
  delete window_;  // its destructor releases us as well
  Release();
}

void DisplayManager::Init() {
  std::lock_guard lock(mutex_);
  background_ = QImage();
  font_ = QFont();
  layout_ = 4;
  rect_ = {};
  for (int c = 0; c < kChannelCount; ++c) {
    ChannelRecord& record = channels_[static_cast<size_t>(c)];
    record = ChannelRecord{};
    char text[kTitleUnits];
    std::snprintf(text, sizeof text, "Camera %02d", c + 1);
    for (size_t i = 0; text[i] != '\0'; ++i) record.title[i] = static_cast<char16_t>(text[i]);
  }
  layouts_ = BuildLayoutTable();
  chanToPane_.fill(kNoPane);
  paneToChan_.fill(kNoPane);
  outlineColour_ = 0x000000;
  textColour_ = 0xFFFFFF;
  showTitle_ = 0;
  borderColour_ = 0xFFFFFF;
  frameBuffer_ = std::make_unique<uint8_t[]>(kFrameBufferBytes + kFrameSpareBytes);
  ResetFrameLocked();
  lastRefusal_.clear();
}

bool DisplayManager::Create(QWidget* parent, const DisplayRect& rect) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (window_ != nullptr || width <= 0 || height <= 0) return false;
  auto* window = new DisplayWidget(*this, parent);
  window->setGeometry(rect.left, rect.top, width, height);
  window->hide();

  std::lock_guard lock(mutex_);
  window_ = window;
  layout_ = 4;
  rect_ = rect;
  for (int i = 0; i < kChannelCount; ++i) {
    chanToPane_[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    paneToChan_[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  }
  LayoutPanes(layouts_, width, height);
  dotsPerInch_ = window->logicalDpiY();
  font_ = QFont(QStringLiteral("Fixedsys"));
  font_.setStyleHint(QFont::TypeWriter);
  font_.setFixedPitch(true);
  font_.setPixelSize(PointsToPixels(kFontPoints, dotsPerInch_));
  font_.setWeight(QFont::Light);
  window->setFont(font_);
  PaintBackgroundLocked();
  return true;
}

void DisplayManager::SetLayout(int layout, const uint8_t* channels) {
  if (layout < 0 || layout >= kLayoutCount || channels == nullptr) return;
  std::lock_guard lock(mutex_);
  if (layout != layout_) ResetLocked(false);
  layout_ = layout;
  chanToPane_.fill(kNoPane);
  paneToChan_.fill(kNoPane);
  uint32_t mask = 0;
  for (int pane = 0; pane < LayoutChannelCount(layout); ++pane) {
    const uint8_t c = channels[pane];
    if (c >= kChannelCount) continue;  // 0xFF: an empty pane; anything else has no record
    paneToChan_[static_cast<size_t>(pane)] = c;
    chanToPane_[c] = static_cast<uint8_t>(pane);
    mask |= 1u << c;
  }
  DrawLocked(mask);
}

int DisplayManager::Layout() const {
  std::lock_guard lock(mutex_);
  return layout_;
}

void DisplayManager::Reset(bool full) {
  std::lock_guard lock(mutex_);
  ResetLocked(full);
}

void DisplayManager::ResetLocked(bool full) {
  for (ChannelRecord& record : channels_) record.active = 0;
  if (!full) return;
  ResetFrameLocked();
  DrawLocked(0xFFFF);
}

void DisplayManager::ResetFrameLocked() {
  frameHeader_ = ResetHeader();
  if (frameBuffer_) std::memset(frameBuffer_.get(), kResetGrey, kResetBytes);
}

uint32_t DisplayManager::SubmitFrame(const BitmapInfo& header, const uint8_t* pixels,
                                     const DateTimeRecord& time) {
  std::lock_guard lock(mutex_);
  const int32_t width = header.header.width;
  const int32_t height = header.header.height;
  char reason[128] = "";
  if (!frameBuffer_) {
    std::snprintf(reason, sizeof reason, "the display has been released");
  } else if (header.header.bitCount != 24 || pixels == nullptr) {
    std::snprintf(reason, sizeof reason, "only 24-bit frames are shown (got %u bits)",
                  static_cast<unsigned>(header.header.bitCount));
  } else if (width <= 0 || height <= 0) {
    std::snprintf(reason, sizeof reason, "frame of %d x %d is not a bottom-up picture",
                  static_cast<int>(width), static_cast<int>(height));
  } else if (width > kMaxFrameWidth || height > kMaxFrameHeight) {
    std::snprintf(reason, sizeof reason, "frame of %d x %d is larger than %d x %d",
                  static_cast<int>(width), static_cast<int>(height), kMaxFrameWidth,
                  kMaxFrameHeight);
  }
  if (reason[0] != '\0') {
    lastRefusal_ = reason;
    return 0;
  }
  frameHeader_ = header;
  std::memcpy(frameBuffer_.get(), pixels, size_t{3} * static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int c = 0; c < 4; ++c) {
    channels_[static_cast<size_t>(c)].time = time;
    channels_[static_cast<size_t>(c)].active = 1;
  }
  lastRefusal_.clear();
  return kSubmittedChannels;
}

void DisplayManager::Draw(uint32_t mask) {
  std::lock_guard lock(mutex_);
  DrawLocked(mask);
}

void DisplayManager::DrawLocked(uint32_t mask) {
  if (background_.isNull()) return;  // no window yet, or released
  const int width = frameHeader_.header.width;
  const int height = std::abs(frameHeader_.header.height);
  if (mask != 0 && frameBuffer_ && width > 0 && height > 0) {
    if (layout_ == 1) {
      // Channel c sits in quadrant c: 0 upper-left, 1 upper-right, 2 lower-left, 3 lower-right;
      // memory rows count from the bottom of the picture.
      for (int c = 0; c < 4; ++c) {
        if (chanToPane_[static_cast<size_t>(c)] == kNoPane) continue;
        const bool left = c % 2 == 0;
        const bool upper = c < 2;
        StretchFrameLocked({left ? kHiddenColumns : width / 2, left ? width / 2 : width - kHiddenColumns,
                            upper ? height / 2 : 0, upper ? height : height / 2});
        break;
      }
    } else if (layout_ == 2) {
      StretchFrameLocked({0, width, 0, height});
    }
  }

  QPainter painter(&background_);
  if (mask != 0) {
    const SplitLayout& layout = layouts_[static_cast<size_t>(layout_)];
    for (int c = 0; c < kChannelCount; ++c) {
      const uint8_t pane = chanToPane_[static_cast<size_t>(c)];
      // A pane number beyond this layout's panes (the identity map after Create covers 25)
      // has no rectangle to draw in.
      if ((mask & (1u << c)) == 0 || pane == kNoPane || pane >= layout.paneCount) continue;
      DrawPaneLocked(painter, pane, layout.panes[pane]);
    }
  }
  const ChannelRecord& first = channels_[0];
  if (first.active != 0) {
    texts_.Draw(painter, ArialOfPoints(kStampPoints, dotsPerInch_), StampText(first.time),
                TextPlacement::kCentreTop, ColourFromRef(outlineColour_),
                ColourFromRef(textColour_),
                QRect(QPoint(kStampRect.left, kStampRect.top),
                      QPoint(kStampRect.right - 1, kStampRect.bottom - 1)));
  }
  painter.end();
  RequestRepaint();
}

void DisplayManager::StretchFrameLocked(const FrameRegion& region) {
  const Bgr24Frame frame{frameBuffer_.get(), ptrdiff_t{3} * frameHeader_.header.width};
  const Rgb32Target target{reinterpret_cast<uint32_t*>(background_.bits()),
                           background_.bytesPerLine() / 4, background_.width(),
                           background_.height()};
  stretcher_.Stretch(frame, region, target);
}

void DisplayManager::DrawPaneLocked(QPainter& painter, int pane, const PaneRect& r) {
  const uint8_t c = paneToChan_[static_cast<size_t>(pane)];
  if (c == kNoPane) return;
  const PaneStyle style = PaneStyleFor(layout_, pane);
  painter.setPen(QPen(ColourFromRef(borderColour_), style.penWidth, Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
  painter.drawLine(r.left, r.top, r.left, r.bottom);
  painter.drawLine(r.left, r.bottom, r.right, r.bottom);
  painter.drawLine(r.right, r.bottom, r.right, r.top);
  painter.drawLine(r.right, r.top, r.left, r.top);

  const ChannelRecord& channel = channels_[c];
  if (showTitle_ != 1 || channel.active == 0) return;
  const int left = r.left + kPaneInset;
  const int top = r.top + kPaneInset;
  const int right = r.right - kPaneInset;
  const int sixth = std::max(right - left, 0) / 6;
  // The height uses the size in points as pixels; without clipping only the corner matters.
  texts_.Draw(painter, ArialOfPoints(style.fontPoints, dotsPerInch_), TitleText(channel.title),
              TextPlacement::kLeftTop, ColourFromRef(outlineColour_), ColourFromRef(textColour_),
              QRect(left, top, 4 * sixth, 3 * style.fontPoints));
}

void DisplayManager::PaintBackgroundLocked() {
  const int width = rect_.right - rect_.left;
  const int height = rect_.bottom - rect_.top;
  if (width <= 0 || height <= 0) {
    background_ = QImage();
    return;
  }
  background_ = QImage(width, height, QImage::Format_RGB32);
  background_.fill(ColourFromRef(kBackgroundColour));
  QPainter painter(&background_);
  const SplitLayout& layout = layouts_[static_cast<size_t>(layout_)];
  for (int pane = 0; pane < layout.paneCount; ++pane) {
    DrawPaneLocked(painter, pane, layout.panes[static_cast<size_t>(pane)]);
  }
}

void DisplayManager::Paint(QPainter& painter) {
  std::lock_guard lock(mutex_);
  if (background_.isNull()) PaintBackgroundLocked();
  if (background_.isNull()) {
    painter.fillRect(painter.window(), Qt::blue);
    return;
  }
  painter.drawImage(0, 0, background_);
}

void DisplayManager::RequestRepaint() {
  // Posting is safe from any thread; the window is touched on the window thread only.
  QMetaObject::invokeMethod(
      &repaintTarget_,
      [this] {
        if (window_ != nullptr) window_->update();
      },
      Qt::QueuedConnection);
}

void DisplayManager::WindowDestroyed() {
  window_ = nullptr;
  Release();
}

void DisplayManager::Release() {
  std::lock_guard lock(mutex_);
  background_ = QImage();
  font_ = QFont();
  frameBuffer_.reset();
  channels_ = {};
  layouts_ = {};
  layout_ = 4;
  rect_ = {};
  chanToPane_.fill(kNoPane);
  paneToChan_.fill(kNoPane);
  showTitle_ = 0;
  borderColour_ = 0xFFFFFF;
  frameHeader_ = BitmapInfo{};
  frameHeader_.header.size = 0;  // all zero, not even a header size
  frameHeader_.header.planes = 0;
}

void DisplayManager::SetShowTitle(bool show) {
  std::lock_guard lock(mutex_);
  showTitle_ = show ? 1 : 0;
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

QString DisplayManager::StampText(const DateTimeRecord& t) {
  return QString::asprintf("%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                           t.minute, t.second);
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

std::string DisplayManager::LastRefusal() const {
  std::lock_guard lock(mutex_);
  return lastRefusal_;
}

BitmapInfo DisplayManager::FrameHeader() const {
  std::lock_guard lock(mutex_);
  return frameHeader_;
}

}  // namespace orvix
