#include "render/display_overlay.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <QFontMetrics>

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
// The speed's place: from right of the stamp's place to the picture's right edge, at the
// stamp's height.
constexpr QRect kSpeedRect(QPoint(548, 455), QPoint(640 - 1, 488 - 1));
constexpr int kHelpPoints = 11;
// How many of the stamp's hundred pictures a draw makes: about a millisecond's work, so no
// frame and no redraw on the window thread pays for all of them; done within two seconds of
// video.
constexpr int kStampPicturesPerDraw = 2;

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
  speed_ = PlacedText{};
  stampPicture_.Forget();
  stampPictureTried_ = false;
  stampPictureKey_.reset();
  helpImage_ = QImage();
  fonts_ = {};
  fontsMade_ = 0;
  otherFont_ = QFont();
  texts_.Clear();
}

void DisplayOverlay::SetDotsPerInch(int dotsPerInch) {
  dotsPerInch_ = dotsPerInch;
  Forget();  // made for another resolution
}

void DisplayOverlay::SetPictureSize(int width, int height) {
  if (width == pictureWidth_ && height == pictureHeight_) return;
  pictureWidth_ = std::max(width, 1);
  pictureHeight_ = std::max(height, 1);
  Forget();  // made for another size
}

int DisplayOverlay::EffectiveDotsPerInch() const {
  if (pictureHeight_ == kFormPictureHeight) return dotsPerInch_;
  return std::max(1, static_cast<int>(static_cast<int64_t>(dotsPerInch_) * pictureHeight_ / kFormPictureHeight));
}

void DisplayOverlay::SetHelp(const QStringList& lines) {
  if (lines == help_) return;
  help_ = lines;
  helpImage_ = QImage();
}

void DisplayOverlay::DrawHelp(QPainter& painter, const QSize& picture) {
  if (help_.isEmpty()) return;
  if (helpImage_.isNull()) {
    const QFont& font = Font(kHelpPoints);
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.height();
    const int margin = lineHeight / 2;
    const int gap = lineHeight;
    // Lines that do not fit under one another go on side by side, in as few blocks as fit
    // the picture's height, so every line is shown. Each line in two columns: the text
    // before a tab, then the rest; each block as wide as its own lines need.
    const int count = static_cast<int>(help_.size());
    const int rowsThatFit = std::max(1, (picture.height() - 2 * margin) / lineHeight);
    const int blocks = (count + rowsThatFit - 1) / rowsThatFit;
    const int rows = (count + blocks - 1) / blocks;
    const auto keyOf = [&](const QString& line) {
      const qsizetype tab = line.indexOf(QLatin1Char('\t'));
      return tab < 0 ? QString() : line.left(tab);
    };
    const auto textOf = [&](const QString& line) {
      const qsizetype tab = line.indexOf(QLatin1Char('\t'));
      return tab < 0 ? line : line.mid(tab + 1);
    };
    std::vector<int> keyWidths(static_cast<size_t>(blocks), 0), textWidths(static_cast<size_t>(blocks), 0);
    for (int i = 0; i < count; ++i) {
      const auto b = static_cast<size_t>(i / rows);
      // Two pixels more than the whole-pixel advance: the elision measures the glyphs' own widths.
      keyWidths[b] = std::max(keyWidths[b], metrics.horizontalAdvance(keyOf(help_[i])) + 2);
      textWidths[b] = std::max(textWidths[b], metrics.horizontalAdvance(textOf(help_[i])) + 2);
    }
    std::vector<int> lefts(static_cast<size_t>(blocks), margin);
    int width = margin;
    for (size_t b = 0; b < lefts.size(); ++b) {
      lefts[b] = width + (b > 0 ? gap : 0);
      width = lefts[b] + keyWidths[b] + 8 + gap + textWidths[b] + 8;
    }
    const QSize size(std::min(width + margin, picture.width()), std::min(lineHeight * rows + 2 * margin, picture.height()));
    helpImage_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    helpImage_.fill(QColor(0, 0, 0, 215));
    QPainter help(&helpImage_);
    help.setFont(font);
    const QColor outline(ColourFromRef(kOutlineColour).rgb());
    const QColor text(ColourFromRef(kTextColour).rgb());
    for (int i = 0; i < count; ++i) {
      const auto b = static_cast<size_t>(i / rows);
      const int top = margin + (i % rows) * lineHeight;
      const QString key = keyOf(help_[i]);
      if (!key.isEmpty()) {
        DrawOutlinedText(help, key, TextPlacement::kLeftTop, outline, text, QRect(lefts[b], top, keyWidths[b] + 8, lineHeight));
      }
      DrawOutlinedText(help, textOf(help_[i]), TextPlacement::kLeftTop, outline, text,
                       QRect(lefts[b] + keyWidths[b] + 8 + gap, top, textWidths[b] + 8, lineHeight));
    }
  }
  painter.drawImage((picture.width() - helpImage_.width()) / 2, (picture.height() - helpImage_.height()) / 2,
                    helpImage_);
}

const QFont& DisplayOverlay::Font(int points) {
  if (points < 0 || points > kMaxFontPoints) {
    otherFont_ = ArialOfPoints(points, EffectiveDotsPerInch());
    return otherFont_;
  }
  const auto i = static_cast<size_t>(points);
  if ((fontsMade_ & (1u << i)) == 0) {
    fonts_[i] = ArialOfPoints(points, EffectiveDotsPerInch());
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

QRect DisplayOverlay::Scaled(const QRect& formPlace) const {
  if (pictureWidth_ == kFormPictureWidth && pictureHeight_ == kFormPictureHeight) return formPlace;
  return QRect(QPoint(formPlace.left() * pictureWidth_ / kFormPictureWidth,
                      formPlace.top() * pictureHeight_ / kFormPictureHeight),
               QPoint((formPlace.right() + 1) * pictureWidth_ / kFormPictureWidth - 1,
                      (formPlace.bottom() + 1) * pictureHeight_ / kFormPictureHeight - 1));
}

void DisplayOverlay::DrawSpeed(QPainter& painter, const QString& text) {
  TextKey key{};
  const auto units = std::min<qsizetype>(text.size(), kTitleUnits - 1);
  std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), units, key.begin());
  DrawText(painter, speed_, key, TitleText, TextPlacement::kCentreTop, kStampPoints, Scaled(kSpeedRect));
}

void DisplayOverlay::DrawStamp(QPainter& painter, const DateTimeRecord& time) {
  const QRect place = Scaled(kStampRect);
  const QColor outline(ColourFromRef(kOutlineColour).rgb());
  const QColor text(ColourFromRef(kTextColour).rgb());
  if (!stampPictureTried_) {
    stampPictureTried_ = true;
    stampPicture_.Begin(Font(kStampPoints), outline, text);
  }
  // Its pictures are drawn a few per frame; until they all are, the stamp is drawn as text.
  if (stampPicture_.Started() && !stampPicture_.Ready()) stampPicture_.Step(kStampPicturesPerDraw);
  // A stamp that would be elided (a very narrow picture) is drawn as text; one pixel of room
  // is kept for the advance's rounding.
  if (stampPicture_.Ready() && StampPicture::Fits(time) &&
      stampPicture_.Advance() + 1 <= OutlinedTextCache::RoomIn(place)) {
    const TextKey key = StampKey(time);
    if (stampPictureKey_ != key) {
      stampPicture_.Make(time);
      stampPictureKey_ = key;
    }
    painter.drawImage(OutlinedTextCache::TopLeft(TextPlacement::kCentreTop, place, stampPicture_.Advance()),
                      stampPicture_.Picture());
    return;
  }
  DrawText(painter, stamp_, StampKey(time), StampTextOfKey, TextPlacement::kCentreTop,
           kStampPoints, place);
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
