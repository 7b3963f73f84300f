#pragma once
// TextPictureCache: the display's one store of text pictures (text_picture.h), each kept with
// what it was made from (look, font, lines, colours, room), so a text is made into a picture
// once and then only copied. Titles stay the same for a whole stream, the time stamp changes
// once a second, the boxes when their lines change, while frames arrive 25 or 30 times a
// second: drawing the text itself per frame would cost more than stretching the frame.
//
// A picture is shared: it stays valid for whoever holds it after the cache drops its entry.
// Not locked itself: its owner calls it under its own lock (the display's overlay) or alone
// (the exporter).

#include <cstdint>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "render/outlined_text.h"
#include "render/text_picture.h"

namespace orvix {

class TextPictureCache {
 public:
  // A text's picture and where its top-left corner goes.
  struct Placed {
    QImage image;
    QPoint topLeft;
  };

  // What DrawOutlinedText would draw with the painter's font set to font, at the same place.
  Placed Place(const QFont& font, const QString& text, TextPlacement placement,
               const QColor& outline, const QColor& color, const QRect& rect);
  // The picture of lines in style within room, made now unless kept.
  const TextPicture& Get(const QFont& font, const QStringList& lines, const TextStyle& style, QSize room = {});
  // The picture if kept, without making it (for a caller that makes it outside its lock).
  const TextPicture* Find(const QFont& font, const QStringList& lines, const TextStyle& style, QSize room = {});
  // Keeps a picture made elsewhere from exactly these.
  void Put(const QFont& font, const QStringList& lines, const TextStyle& style, QSize room, TextPicture picture);
  void Clear() { entries_.clear(); }
  // Pictures made by Get and Place since the cache was built.
  uint64_t PicturesMade() const { return made_; }

  // Where the picture of an outlined text of that advance goes for the rectangle.
  static QPoint TopLeft(TextPlacement placement, const QRect& rect, int advance);
  // The width a text may take in the rectangle before it is elided.
  static int RoomIn(const QRect& rect);

 private:
  struct Key {
    TextStyle style;
    QString font;
    QStringList lines;
    QSize room;
    bool operator==(const Key&) const = default;
  };
  struct Entry {
    Key key;
    TextPicture picture;
    uint64_t lastUse;
  };
  // Room for the titles of all 25 panes, a few stamps, the speed and the boxes: the stamp
  // changes every second and an old one is never drawn again, so more room would only hold
  // memory.
  static constexpr size_t kMaxEntries = 40;

  static Key KeyOf(const QFont& font, const QStringList& lines, const TextStyle& style, QSize room);
  Entry* Lookup(const Key& key);
  Entry& Keep(Key key, TextPicture picture);

  std::vector<Entry> entries_;
  uint64_t clock_ = 0;
  uint64_t made_ = 0;
};

}  // namespace orvix
