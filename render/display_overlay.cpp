#include "render/display_overlay.h"

#include <algorithm>

#include "render/colour_ref.h"

namespace orvix {
namespace {

constexpr uint32_t kOutlineColour = 0x000000;
constexpr uint32_t kTextColour = 0xFFFFFF;
constexpr int kPaneInset = 4;
constexpr int kStampPoints = 14;
// The stamp's place: left 90, top 455, right 534, bottom 488 (one past), partly below a
// 640 x 480 window; the text is aligned to its top, so it stays whole.
constexpr QRect kStampRect(QPoint(90, 455), QPoint(534 - 1, 488 - 1));

QFont ArialOfPoints(int points, int dotsPerInch) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(PointsToPixels(points, dotsPerInch));
  font.setWeight(QFont::Normal);
  return font;
}

using Title = DisplayOverlay::Title;

QString TitleText(const Title& title) {
  const auto end = std::find(title.begin(), title.end(), u'\0');
  return QString::fromUtf16(title.data(), static_cast<qsizetype>(end - title.begin()));
}

// The stamp's picture depends on the shown fields only: year to second.
Title StampKey(const DateTimeRecord& t) {
  return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

QString StampTextOfKey(const Title& key) {
  DateTimeRecord t{};
  t.year = key[0];
  t.month = key[1];
  t.day = key[2];
  t.hour = key[3];
  t.minute = key[4];
  t.second = key[5];
  return DisplayOverlay::StampText(t);
}

}  // namespace

void DisplayOverlay::Forget() {
  for (PlacedText& title : titles_) title = PlacedText{};
  stamp_ = PlacedText{};
  fonts_ = {};
  fontsMade_ = 0;
  otherFont_ = QFont();
  texts_.Clear();
}

void DisplayOverlay::SetDotsPerInch(int dotsPerInch) {
  dotsPerInch_ = dotsPerInch;
  Forget();  // made for another resolution
}

const QFont& DisplayOverlay::Font(int points) {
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

void DisplayOverlay::DrawText(QPainter& painter, PlacedText& cache, const TextKey& key,
                              TextOf textOf, TextPlacement placement, int points,
                              const QRect& rect) {
  if (!cache.valid || cache.key != key || cache.points != points || cache.rect != rect) {
    cache.placed = texts_.Place(Font(points), textOf(key), placement,
                                QColor(ColourFromRef(kOutlineColour).rgb()),
                                QColor(ColourFromRef(kTextColour).rgb()), rect);
    cache.valid = true;
    cache.key = key;
    cache.points = points;
    cache.rect = rect;
  }
  painter.drawImage(cache.placed.topLeft, cache.placed.image);
}

void DisplayOverlay::DrawTitle(QPainter& painter, int channel, const Title& title,
                               const PaneRect& pane, int points) {
  const int left = pane.left + kPaneInset;
  const int top = pane.top + kPaneInset;
  const int right = pane.right - kPaneInset;
  const int sixth = std::max(right - left, 0) / 6;
  // The height uses the size in points as pixels; without clipping only the corner matters.
  DrawText(painter, titles_[static_cast<size_t>(channel)], title, TitleText,
           TextPlacement::kLeftTop, points, QRect(left, top, 4 * sixth, 3 * points));
}

void DisplayOverlay::DrawStamp(QPainter& painter, const DateTimeRecord& time) {
  DrawText(painter, stamp_, StampKey(time), StampTextOfKey, TextPlacement::kCentreTop,
           kStampPoints, kStampRect);
}

QString DisplayOverlay::StampText(const DateTimeRecord& t) {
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

}  // namespace orvix
