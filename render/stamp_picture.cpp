#include "render/stamp_picture.h"

#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cmath>

#include "render/text_picture.h"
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
  started_ = false;
  ready_ = false;
  made_ = 0;
  layout_.clear();
  columns_.clear();
  placeIndex_.clear();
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
  if (!Begin(font, outline, color)) return false;
  return Step(100);
}

bool StampPicture::Begin(const QFont& font, const QColor& outline, const QColor& color) {
  Forget();
  const QFontMetricsF metrics(font);
  if (!PlacesAreFixed(metrics)) return false;
  // The picture's size as MakeOutlinedPicture makes it; the pictures drawn must agree.
  const QFontMetrics whole(font);
  advance_ = whole.horizontalAdvance(QString::fromUtf16(kPattern, kLength));
  width_ = advance_ + 2 * kTextPadding;
  height_ = whole.height() + 2 * kTextPadding;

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
    const qreal origin = kTextPadding +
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
  placeIndex_.resize(static_cast<size_t>(width_));
  size_t size = 0;
  for (int x = 0; x < width_; ++x) {
    Column& column = layout_[static_cast<size_t>(x)];
    const uint8_t n = count[static_cast<size_t>(x)];
    const uint8_t j = under[static_cast<size_t>(x) * 2];
    if (n == 2 && under[static_cast<size_t>(x) * 2 + 1] != j + 1) return false;  // not neighbours
    column.places = n;
    column.first = n > 0 ? kDigitPlaces[j] : 0;
    column.second = n > 1 ? kDigitPlaces[j + 1] : 0;
    column.offset = static_cast<uint32_t>(size);
    placeIndex_[static_cast<size_t>(x)] = j;
    size += static_cast<size_t>(n == 0 ? 1 : n == 1 ? 10 : 100) * static_cast<size_t>(height_);
  }
  columns_.assign(size, 0);
  font_ = font;
  outline_ = outline;
  color_ = color;
  started_ = true;
  return true;
}

bool StampPicture::Step(int pictures) {
  if (!started_) return false;
  for (; made_ < 100 && pictures > 0; ++made_, --pictures) {
    // Picture (a, b): digit places alternately a and b, so every two neighbouring places hold
    // (a, b) in one picture and (b, a) in another.
    const int a = made_ / 10, b = made_ % 10;
    Digits digits{};
    for (size_t j = 0; j < kDigitPlaces.size(); ++j) digits[kDigitPlaces[j]] = static_cast<uint8_t>(j % 2 == 0 ? a : b);
    const TextPicture drawn = MakeOutlinedPicture(font_, TextOf(digits), outline_, color_);
    if (drawn.image.isNull()) {
      qCWarning(lcRender) << "no memory for the time stamp's pictures: each stamp is drawn as text";
      Forget();
      return false;
    }
    if (drawn.advance != advance_ || drawn.image.size() != QSize(width_, height_) ||
        drawn.image.format() != QImage::Format_ARGB32_Premultiplied) {
      Forget();
      return false;
    }
    // The columns this picture holds a variant of: under no place (the first picture), under
    // one place holding a = b, under two neighbouring places.
    for (int x = 0; x < width_; ++x) {
      const Column& column = layout_[static_cast<size_t>(x)];
      int variant = -1;
      if (column.places == 0) {
        if (made_ == 0) variant = 0;
      } else if (column.places == 1) {
        if (a == b) variant = a;
      } else {
        variant = placeIndex_[static_cast<size_t>(x)] % 2 == 0 ? a * 10 + b : b * 10 + a;
      }
      if (variant < 0) continue;
      uint32_t* out = columns_.data() + column.offset + static_cast<size_t>(variant) * static_cast<size_t>(height_);
      for (int y = 0; y < height_; ++y) out[y] = reinterpret_cast<const uint32_t*>(drawn.image.constScanLine(y))[x];
    }
  }
  if (made_ < 100) return false;
  if (ready_) return true;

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
  if (picture_ != MakeOutlinedPicture(font_, TextOf(check), outline_, color_).image) {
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
