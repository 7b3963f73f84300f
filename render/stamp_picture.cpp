#include "render/stamp_picture.h"

#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cmath>

#include "render/outlined_text_cache.h"
#include "render/render_log.h"

namespace orvix {
namespace {

constexpr char16_t kPattern[] = u"0000/00/00 00:00:00";
constexpr std::array<uint8_t, 14> kDigitPlaces = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
constexpr char16_t kAlphabet[] = u"0123456789/: ";
// Pixels a glyph's picture may reach beyond its ink box: the outline, soft edges and the
// rounding of its place.
constexpr int kReach = 3;

QString TextOf(const std::array<uint8_t, StampPicture::kLength>& digits) {
  QString text = QString::fromUtf16(kPattern, StampPicture::kLength);
  for (const uint8_t place : kDigitPlaces) text[place] = QChar(u'0' + digits[place]);
  return text;
}

// Every character of the stamp at the same place whatever the digits: one advance for all
// digits and no pair of the stamp's characters set closer or wider than their advances.
bool PlacesAreFixed(const QFontMetricsF& metrics) {
  const qreal digit = metrics.horizontalAdvance(QChar(u'0'));
  for (char16_t d = u'1'; d <= u'9'; ++d) {
    if (metrics.horizontalAdvance(QChar(d)) != digit) return false;
  }
  for (const char16_t a : std::u16string_view(kAlphabet)) {
    for (const char16_t b : std::u16string_view(kAlphabet)) {
      const QChar pair[2] = {QChar(a), QChar(b)};
      if (metrics.horizontalAdvance(QString(pair, 2)) !=
          metrics.horizontalAdvance(QChar(a)) + metrics.horizontalAdvance(QChar(b))) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

void StampPicture::Forget() {
  ready_ = false;
  layout_.clear();
  columns_.clear();
  picture_ = QImage();
}

bool StampPicture::Fits(const DateTimeRecord& t) {
  return t.year <= 9999 && t.month <= 99 && t.day <= 99 && t.hour <= 99 && t.minute <= 99 && t.second <= 99;
}

void StampPicture::DigitsOf(const DateTimeRecord& t, Digits& digits) {
  const auto put = [&digits](int value, size_t place, int count) {
    for (int i = count - 1; i >= 0; --i, value /= 10) digits[place + static_cast<size_t>(i)] = static_cast<uint8_t>(value % 10);
  };
  digits.fill(0);
  put(t.year, 0, 4);
  put(t.month, 5, 2);
  put(t.day, 8, 2);
  put(t.hour, 11, 2);
  put(t.minute, 14, 2);
  put(t.second, 17, 2);
}

bool StampPicture::Prepare(const QFont& font, const QColor& outline, const QColor& color) {
  Forget();
  const QFontMetricsF metrics(font);
  if (!PlacesAreFixed(metrics)) return false;

  // The hundred pictures: digit places alternately a and b, so every two neighbouring places
  // hold (a, b) in one picture and (b, a) in another.
  std::vector<QImage> pictures;
  pictures.reserve(100);
  for (int a = 0; a < 10; ++a) {
    for (int b = 0; b < 10; ++b) {
      Digits digits{};
      for (size_t j = 0; j < kDigitPlaces.size(); ++j) digits[kDigitPlaces[j]] = static_cast<uint8_t>(j % 2 == 0 ? a : b);
      OutlinedTextCache::Drawn drawn = OutlinedTextCache::Draw(font, TextOf(digits), outline, color);
      if (drawn.image.isNull()) {
        qCWarning(lcRender) << "no memory for the time stamp's pictures: each stamp is drawn as text";
        return false;
      }
      if (pictures.empty()) {
        advance_ = drawn.advance;
        width_ = drawn.image.width();
        height_ = drawn.image.height();
      } else if (drawn.advance != advance_ || drawn.image.size() != QSize(width_, height_)) {
        return false;
      }
      pictures.push_back(drawn.image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
  }

  // The columns each digit place may touch: its glyphs' ink, widened by the outline and soft
  // edges, from where the text puts it.
  qreal inkLeft = 0, inkRight = 0;
  for (char16_t d = u'0'; d <= u'9'; ++d) {
    const QRectF ink = metrics.boundingRect(QChar(d));
    inkLeft = std::min(inkLeft, ink.left());
    inkRight = std::max(inkRight, ink.right());
  }
  std::vector<uint8_t> under(static_cast<size_t>(width_) * 2, 0);  // up to two places per column
  std::vector<uint8_t> count(static_cast<size_t>(width_), 0);
  for (size_t j = 0; j < kDigitPlaces.size(); ++j) {
    const qreal origin = OutlinedTextCache::kPadding +
                         metrics.horizontalAdvance(QString::fromUtf16(kPattern, kDigitPlaces[j]));
    const int from = std::max(0, static_cast<int>(std::floor(origin + inkLeft)) - kReach);
    const int to = std::min(width_ - 1, static_cast<int>(std::ceil(origin + inkRight)) + kReach);
    for (int x = from; x <= to; ++x) {
      uint8_t& n = count[static_cast<size_t>(x)];
      if (n == 2) return false;  // under three places
      under[static_cast<size_t>(x) * 2 + n++] = static_cast<uint8_t>(j);
    }
  }

  layout_.resize(static_cast<size_t>(width_));
  for (int x = 0; x < width_; ++x) {
    Column& column = layout_[static_cast<size_t>(x)];
    const uint8_t n = count[static_cast<size_t>(x)];
    const uint8_t j = under[static_cast<size_t>(x) * 2];
    if (n == 2 && under[static_cast<size_t>(x) * 2 + 1] != j + 1) return false;  // not neighbours
    column.places = n;
    column.first = n > 0 ? kDigitPlaces[j] : 0;
    column.second = n > 1 ? kDigitPlaces[j + 1] : 0;
    column.offset = static_cast<uint32_t>(columns_.size());
    const int variants = n == 0 ? 1 : n == 1 ? 10 : 100;
    for (int v = 0; v < variants; ++v) {
      // The picture in which the place(s) hold digit v (one place) or v / 10 then v % 10 (two).
      int picture = 0;
      if (n == 1) {
        picture = v * 10 + v;
      } else if (n == 2) {
        const int first = v / 10, second = v % 10;
        picture = j % 2 == 0 ? first * 10 + second : second * 10 + first;
      }
      const QImage& source = pictures[static_cast<size_t>(picture)];
      for (int y = 0; y < height_; ++y) {
        columns_.push_back(reinterpret_cast<const uint32_t*>(source.constScanLine(y))[x]);
      }
    }
  }

  picture_ = QImage(width_, height_, QImage::Format_ARGB32_Premultiplied);
  if (picture_.isNull()) {
    qCWarning(lcRender) << "no memory for the time stamp's picture: each stamp is drawn as text";
    Forget();
    return false;
  }
  // Put together and drawn whole must agree; a stamp with every digit in a new neighbour shows it.
  Digits check{};
  const uint8_t mixed[14] = {1, 9, 7, 3, 0, 8, 2, 5, 6, 4, 4, 1, 5, 9};
  for (size_t j = 0; j < kDigitPlaces.size(); ++j) check[kDigitPlaces[j]] = mixed[j];
  PutTogether(check);
  if (picture_ != OutlinedTextCache::Draw(font, TextOf(check), outline, color).image) {
    Forget();
    return false;
  }
  ready_ = true;
  return true;
}

const QImage& StampPicture::Make(const DateTimeRecord& time) {
  Digits digits;
  DigitsOf(time, digits);
  PutTogether(digits);
  return picture_;
}

void StampPicture::PutTogether(const Digits& digits) {
  uchar* bits = picture_.bits();
  const qsizetype stride = picture_.bytesPerLine();
  for (int x = 0; x < width_; ++x) {
    const Column& column = layout_[static_cast<size_t>(x)];
    uint32_t variant = 0;
    if (column.places == 1) {
      variant = digits[column.first];
    } else if (column.places == 2) {
      variant = digits[column.first] * 10u + digits[column.second];
    }
    const uint32_t* source = columns_.data() + column.offset + variant * static_cast<uint32_t>(height_);
    for (int y = 0; y < height_; ++y) {
      reinterpret_cast<uint32_t*>(bits + y * stride)[x] = source[y];
    }
  }
}

}  // namespace orvix
