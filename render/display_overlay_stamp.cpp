// The time stamp kind: channel 0's time, year to second, centred at the top of its place near
// the picture's bottom; put together without allocating once its pictures are made
// (StampPicture), drawn from its text picture until then or where it cannot be.
#include "render/display_overlay.h"

namespace orvix {
namespace {

// How many of the stamp's hundred pictures a draw makes: about a millisecond's work, so no
// frame and no redraw on the window thread pays for all of them; done within two seconds of
// video.
constexpr int kStampPicturesPerDraw = 2;

using Title = DisplayOverlay::Title;

// The stamp's picture depends on the shown fields only: year to second.
Title StampKey(const DateTimeRecord& t) { return {t.year, t.month, t.day, t.hour, t.minute, t.second}; }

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

void DisplayOverlay::DrawStamp(QPainter& painter, const DateTimeRecord& time) {
  const QRect place = OverlayPlace(OverlayKind::kStamp, PictureArea());
  if (!stampPictureTried_) {
    stampPictureTried_ = true;
    stampPicture_.Begin(Font(kStampPoints), Outline(), Text());
  }
  // Its pictures are drawn a few per frame; until they all are, the stamp is drawn as text.
  if (stampPicture_.Started() && !stampPicture_.Ready()) stampPicture_.Step(kStampPicturesPerDraw);
  // A stamp that would be elided (a very narrow picture) is drawn as text; one pixel of room
  // is kept for the advance's rounding.
  if (stampPicture_.Ready() && StampPicture::Fits(time) &&
      stampPicture_.Advance() + 1 <= TextPictureCache::RoomIn(place)) {
    const TextKey key = StampKey(time);
    if (stampPictureKey_ != key) {
      stampPicture_.Make(time);
      stampPictureKey_ = key;
    }
    painter.drawImage(TextPictureCache::TopLeft(TextPlacement::kCentreTop, place, stampPicture_.Advance()),
                      stampPicture_.Picture());
    return;
  }
  DrawText(painter, stamp_, StampKey(time), StampTextOfKey, TextPlacement::kCentreTop, kStampPoints, place);
}

QString DisplayOverlay::StampText(const DateTimeRecord& t) {
  // Written digit by digit: the stamp changes every second, and a formatted print builds its
  // text in many small pieces.
  if (!StampPicture::Fits(t)) {
    return QString::asprintf("%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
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
