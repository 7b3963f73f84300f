#pragma once
// The one way the display turns text into a picture: text, a font and a look give a ready-made
// picture that each frame only copies. Every overlay kind that writes words goes through here:
//
//   kOutlined   one line with a one-pixel outline on a clear picture, kPadding pixels of room
//               around the text (titles, the time stamp, the speed; the stamp's pieces too);
//   kWords      one line centred in a picture of the given room, on clear, no outline (the
//               "NO VIDEO" words; their band's veil is filled on the frame itself, which gives
//               exactly the pixels of the words written straight onto the veiled frame);
//   kLinesBoxed lines under one another on a veil with a small margin (the statistics box);
//   kKeyTable   lines "key<TAB>text" in two columns, outlined, on a veil, in as many blocks side
//               by side as the room's height needs (the shortcut help).
//
// Making a picture allocates and takes time; nothing here keeps anything (TextPictureCache
// does), and nothing here is shared, so it may run on any thread, inside the display's lock or
// outside it.

#include <cstdint>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace orvix {

enum class TextLook : uint8_t { kOutlined, kWords, kLinesBoxed, kKeyTable };

struct TextStyle {
  TextLook look = TextLook::kOutlined;
  QColor text;
  QColor outline;  // kOutlined and kKeyTable
  QColor veil;     // kLinesBoxed and kKeyTable: the box behind the lines
  bool operator==(const TextStyle&) const = default;
};

struct TextPicture {
  QImage image;     // null for no lines, or no memory (logged)
  int advance = 0;  // kOutlined: the text's advance, which places the picture
};

// Room around an outlined text's picture for the outline and glyph overhang.
inline constexpr int kTextPadding = 3;

// lines: one line for kOutlined and kWords. room: the picture's size for kWords, the largest
// box for kKeyTable; unused by the other looks.
TextPicture MakeTextPicture(const QFont& font, const QStringList& lines, const TextStyle& style,
                            QSize room = {});

// An outlined line, the look the titles and the stamp take.
TextPicture MakeOutlinedPicture(const QFont& font, const QString& text, const QColor& outline,
                                const QColor& colour);

}  // namespace orvix
