#include "render/display_manager.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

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

using TextKey = std::array<char16_t, DisplayManager::kTitleUnits>;

QString TitleText(const TextKey& title) {
  const auto end = std::find(title.begin(), title.end(), u'\0');
  return QString::fromUtf16(title.data(), static_cast<qsizetype>(end - title.begin()));
}

// The stamp's picture depends on the shown fields only: year to second.
TextKey StampKey(const DateTimeRecord& t) {
  return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

QString StampTextOfKey(const TextKey& key) {
  DateTimeRecord t{};
  t.year = key[0];
  t.month = key[1];
  t.day = key[2];
  t.hour = key[3];
  t.minute = key[4];
  t.second = key[5];
  return DisplayManager::StampText(t);
}

// The repaint request. Qt deletes a posted event once it is delivered, so the request cannot
// be one object posted again; instead its memory comes from a few fixed cells, which is enough
// because each display has at most one request waiting. More displays than cells fall back to
// the heap.
class RepaintEvent final : public QEvent {
 public:
  RepaintEvent() : QEvent(Kind()) {}
  static QEvent::Type Kind() {
    static const auto kind = static_cast<QEvent::Type>(QEvent::registerEventType());
    return kind;
  }
  static void* operator new(std::size_t size);
  static void operator delete(void* p) noexcept;
};

constexpr size_t kRepaintCells = 8;
struct alignas(std::max_align_t) RepaintCell {
  unsigned char bytes[sizeof(RepaintEvent)];
};
RepaintCell gRepaintCells[kRepaintCells];
std::atomic<bool> gRepaintCellUsed[kRepaintCells];

void* RepaintEvent::operator new(std::size_t size) {
  if (size <= sizeof(RepaintCell)) {
    for (size_t i = 0; i < kRepaintCells; ++i) {
      if (!gRepaintCellUsed[i].exchange(true, std::memory_order_acquire)) {
        return gRepaintCells[i].bytes;
      }
    }
  }
  return ::operator new(size);
}

void RepaintEvent::operator delete(void* p) noexcept {
  const auto* cell = static_cast<const unsigned char*>(p);
  const auto* first = reinterpret_cast<const unsigned char*>(gRepaintCells);
  if (cell >= first && cell < first + sizeof gRepaintCells) {
    const auto i = static_cast<size_t>(cell - first) / sizeof(RepaintCell);
    gRepaintCellUsed[i].store(false, std::memory_order_release);
    return;
  }
  ::operator delete(p);
}

}  // namespace

// Receives the repaint requests on the window thread.
class RepaintTarget : public QObject {
 public:
  explicit RepaintTarget(DisplayManager& manager) : manager_(manager) {}
  bool event(QEvent* event) override {
    if (event->type() != RepaintEvent::Kind()) return QObject::event(event);
    manager_.RepaintRequested();
    return true;
  }

 private:
  DisplayManager& manager_;
};

DisplayManager::DisplayManager() : repaintTarget_(std::make_unique<RepaintTarget>(*this)) {
  Init();
}

DisplayManager::~DisplayManager() {
  delete window_;  // its destructor releases us as well
  Release();
}

void DisplayManager::Init() {
  std::lock_guard lock(mutex_);
  EndPainterLocked();
  background_ = QImage();
  ForgetOverlayLocked();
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
  ForgetOverlayLocked();  // made for another resolution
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
  std::unique_lock lock(mutex_);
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
  const bool drawn = DrawLocked(mask);
  lock.unlock();
  if (drawn) RequestRepaint();
}

int DisplayManager::Layout() const {
  std::lock_guard lock(mutex_);
  return layout_;
}

void DisplayManager::Reset(bool full) {
  std::unique_lock lock(mutex_);
  const bool drawn = ResetLocked(full);
  lock.unlock();
  if (drawn) RequestRepaint();
}

bool DisplayManager::ResetLocked(bool full) {
  for (ChannelRecord& record : channels_) record.active = 0;
  if (!full) return false;
  ResetFrameLocked();
  return DrawLocked(0xFFFF);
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
  bool drawn = false;
  {
    std::lock_guard lock(mutex_);
    drawn = DrawLocked(mask);
  }
  if (drawn) RequestRepaint();
}

bool DisplayManager::DrawLocked(uint32_t mask) {
  if (background_.isNull()) return false;  // no window yet, or released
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

  OpenPainterLocked();
  if (mask != 0) {
    const SplitLayout& layout = layouts_[static_cast<size_t>(layout_)];
    for (int c = 0; c < kChannelCount; ++c) {
      const uint8_t pane = chanToPane_[static_cast<size_t>(c)];
      // A pane number beyond this layout's panes (the identity map after Create covers 25)
      // has no rectangle to draw in.
      if ((mask & (1u << c)) == 0 || pane == kNoPane || pane >= layout.paneCount) continue;
      DrawPaneLocked(painter_, pane, layout.panes[pane]);
    }
  }
  const ChannelRecord& first = channels_[0];
  if (first.active != 0) {
    DrawTextLocked(stamp_, StampKey(first.time), StampTextOfKey, TextPlacement::kCentreTop,
                   kStampPoints,
                   QRect(QPoint(kStampRect.left, kStampRect.top),
                         QPoint(kStampRect.right - 1, kStampRect.bottom - 1)));
  }
  return true;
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

const QFont& DisplayManager::FontLocked(int points) {
  if (points < 0 || points > kMaxFontPoints) {
    otherFont_ = ArialOfPoints(points, dotsPerInch_);
    return otherFont_;
  }
  const auto i = static_cast<size_t>(points);
  if ((fontsMade_ & (1u << i)) == 0) {
    fonts_[i] = ArialOfPoints(points, dotsPerInch_);
    fontsMade_ |= 1u << i;
  }
  return fonts_[i];
}

void DisplayManager::DrawTextLocked(PlacedText& cache, const TextKey& key, TextOf textOf,
                                    TextPlacement placement, int points, const QRect& rect) {
  const QRgb outline = ColourFromRef(outlineColour_).rgb();
  const QRgb color = ColourFromRef(textColour_).rgb();
  if (!cache.valid || cache.key != key || cache.points != points || cache.rect != rect ||
      cache.outline != outline || cache.color != color) {
    cache.placed = texts_.Place(FontLocked(points), textOf(key), placement, QColor(outline),
                                QColor(color), rect);
    cache.valid = true;
    cache.key = key;
    cache.points = points;
    cache.rect = rect;
    cache.outline = outline;
    cache.color = color;
  }
  painter_.drawImage(cache.placed.topLeft, cache.placed.image);
}

void DisplayManager::ForgetOverlayLocked() {
  for (PlacedText& title : titles_) title = PlacedText{};
  for (BorderRuns& border : borders_) border = BorderRuns{};
  stamp_ = PlacedText{};
  fonts_ = {};
  fontsMade_ = 0;
  otherFont_ = QFont();
  texts_.Clear();
}

void DisplayManager::StrokeBorder(QPainter& painter, const PaneRect& r) {
  painter.drawLine(r.left, r.top, r.left, r.bottom);
  painter.drawLine(r.left, r.bottom, r.right, r.bottom);
  painter.drawLine(r.right, r.bottom, r.right, r.top);
  painter.drawLine(r.right, r.top, r.left, r.top);
}

void DisplayManager::BuildBorderLocked(BorderRuns& border, const PaneRect& r, int penWidth) {
  border = BorderRuns{};
  border.rect = r;
  border.penWidth = penWidth;
  border.valid = true;
  // The pen is opaque and drawn without smoothing, so its lines set whole pixels to its colour:
  // the same pixels in every frame and in every colour. Find them once, in white on black.
  QImage mask(background_.size(), QImage::Format_RGB32);
  mask.fill(Qt::black);
  QPainter painter(&mask);
  painter.setPen(QPen(Qt::white, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  StrokeBorder(painter, r);
  painter.end();
  const QRgb black = qRgb(0, 0, 0);
  const QRgb white = qRgb(255, 255, 255);
  for (int y = 0; y < mask.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    for (int x = 0; x < mask.width();) {
      if (row[x] == black) {
        ++x;
        continue;
      }
      const int from = x;
      for (; x < mask.width() && row[x] != black; ++x) {
        // A pixel only partly covered would blend with the frame: keep stroking then.
        if (row[x] != white) {
          border.runs.clear();
          border.stroked = true;
          return;
        }
      }
      border.runs.push_back({y, from, x});
    }
  }
}

void DisplayManager::DrawBorderLocked(QPainter& painter, int pane, const PaneRect& r,
                                      int penWidth) {
  BorderRuns& border = borders_[static_cast<size_t>(pane)];
  if (!border.valid || border.penWidth != penWidth || border.rect.left != r.left ||
      border.rect.right != r.right || border.rect.top != r.top ||
      border.rect.bottom != r.bottom) {
    BuildBorderLocked(border, r, penWidth);
  }
  const QColor colour = ColourFromRef(borderColour_);
  if (border.stroked) {
    if (borderPen_.width() != penWidth || borderPen_.color() != colour) {
      borderPen_ = QPen(colour, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    }
    painter.setPen(borderPen_);
    StrokeBorder(painter, r);
    return;
  }
  const QRgb pixel = colour.rgb();
  uint32_t* bits = PictureBitsLocked();
  const auto stride = static_cast<ptrdiff_t>(background_.bytesPerLine() / 4);
  for (const BorderRun& run : border.runs) {
    std::fill(bits + run.row * stride + run.from, bits + run.row * stride + run.to, pixel);
  }
}

void DisplayManager::DrawPaneLocked(QPainter& painter, int pane, const PaneRect& r) {
  const uint8_t c = paneToChan_[static_cast<size_t>(pane)];
  if (c == kNoPane) return;
  const PaneStyle style = PaneStyleFor(layout_, pane);
  DrawBorderLocked(painter, pane, r, style.penWidth);

  const ChannelRecord& channel = channels_[c];
  if (showTitle_ != 1 || channel.active == 0) return;
  const int left = r.left + kPaneInset;
  const int top = r.top + kPaneInset;
  const int right = r.right - kPaneInset;
  const int sixth = std::max(right - left, 0) / 6;
  // The height uses the size in points as pixels; without clipping only the corner matters.
  DrawTextLocked(titles_[c], channel.title, TitleText, TextPlacement::kLeftTop, style.fontPoints,
                 QRect(left, top, 4 * sixth, 3 * style.fontPoints));
}

void DisplayManager::PaintBackgroundLocked() {
  const int width = rect_.right - rect_.left;
  const int height = rect_.bottom - rect_.top;
  EndPainterLocked();
  if (width <= 0 || height <= 0) {
    background_ = QImage();
    return;
  }
  background_ = QImage(width, height, QImage::Format_RGB32);
  background_.fill(ColourFromRef(kBackgroundColour));
  for (BorderRuns& border : borders_) border = BorderRuns{};  // found for another size
  OpenPainterLocked();
  const SplitLayout& layout = layouts_[static_cast<size_t>(layout_)];
  for (int pane = 0; pane < layout.paneCount; ++pane) {
    DrawPaneLocked(painter_, pane, layout.panes[static_cast<size_t>(pane)]);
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
  // Posting is safe from any thread; the window is touched on the window thread only. One
  // waiting request covers every drawing made before it is delivered.
  if (repaintPending_.exchange(true, std::memory_order_acq_rel)) return;
  QCoreApplication::postEvent(repaintTarget_.get(), new RepaintEvent);
}

void DisplayManager::RepaintRequested() {
  // Cleared before the window asks for its paint, so a drawing made after this posts again.
  repaintPending_.store(false, std::memory_order_release);
  if (window_ != nullptr) window_->update();
}

void DisplayManager::WindowDestroyed() {
  window_ = nullptr;
  Release();
}

void DisplayManager::Release() {
  std::lock_guard lock(mutex_);
  EndPainterLocked();
  background_ = QImage();
  ForgetOverlayLocked();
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
  // Written digit by digit: the stamp changes every second, and a formatted print builds its
  // text in many small pieces.
  if (t.year > 9999 || t.month > 99 || t.day > 99 || t.hour > 99 || t.minute > 99 ||
      t.second > 99) {
    return QString::asprintf("%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                             t.minute, t.second);
  }
  QString text(19, Qt::Uninitialized);
  QChar* out = text.data();
  const auto put = [&out](int value, int digits) {
    for (int i = digits - 1; i >= 0; --i, value /= 10) out[i] = QChar(u'0' + value % 10);
    out += digits;
  };
  const auto mark = [&out](char16_t c) { *out++ = QChar(c); };
  put(t.year, 4);
  mark(u'/');
  put(t.month, 2);
  mark(u'/');
  put(t.day, 2);
  mark(u' ');
  put(t.hour, 2);
  mark(u':');
  put(t.minute, 2);
  mark(u':');
  put(t.second, 2);
  return text;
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
