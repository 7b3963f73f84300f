#pragma once
// Outlined overlay text kept as small ready-made pictures. Titles stay the same for a whole
// stream and the time stamp changes once a second, while frames arrive 25 or 30 times a
// second; drawing five copies of each text per frame would cost more than stretching the frame.
// So each text is drawn once (with DrawOutlinedText) and then only blended onto the picture.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdint>
#include <vector>

#include "render/outlined_text.h"

namespace orvix {

class OutlinedTextCache {
 public:
  // A text's picture and where its top-left corner goes. The picture is shared, so it stays
  // valid after the cache drops its entry.
  struct Placed {
    QImage image;
    QPoint topLeft;
  };

  // What DrawOutlinedText would draw with the painter's font set to font, at the same place,
  // for a caller that keeps it and draws it again while nothing it depends on changes (text,
  // font, colours, rectangle).
  Placed Place(const QFont& font, const QString& text, TextPlacement placement,
               const QColor& outline, const QColor& color, const QRect& rect);
  void Clear() { entries_.clear(); }

  // A text drawn alone as Place keeps it: its picture, with kPadding pixels of room around the
  // text, and the text's advance.
  struct Drawn {
    QImage image;
    int advance = 0;
  };
  static Drawn Draw(const QFont& font, const QString& text, const QColor& outline, const QColor& color);
  // Where the picture of a text of that advance goes for the rectangle.
  static QPoint TopLeft(TextPlacement placement, const QRect& rect, int advance);
  // The width a text may take in the rectangle before it is elided.
  static int RoomIn(const QRect& rect);
  static constexpr int kPadding = 3;  // room for the outline and glyph overhang

 private:
  struct Entry {
    QString fontKey;
    QString text;
    QRgb outline;
    QRgb color;
    int advance;
    QImage image;
    uint64_t lastUse;
  };
  // Room for the titles of all 25 panes plus a few stamps: the stamp changes every second and
  // an old one is never drawn again, so more room would only hold memory.
  static constexpr size_t kMaxEntries = 32;

  const Entry& Find(const QFont& font, const QString& text, const QColor& outline,
                    const QColor& color);

  std::vector<Entry> entries_;
  uint64_t clock_ = 0;
};

}  // namespace orvix
