/*
 * Turns text into ARGB32 premultiplied pictures in one of four looks, picked by MakeTextPicture
 * from style.look. Every look allocates through NewPicture, which logs and returns a null image
 * when allocation fails, so each look then returns an empty TextPicture. Only the outlined look
 * fills in advance; the others leave it 0. The key table splits each line at its first tab into a
 * key and a text, then lays the lines out in column blocks sized to the room. Nothing is kept
 * between calls.
 */
#include "render/text_picture.h"

#include <algorithm>
#include <vector>

#include <QFontMetrics>
#include <QPainter>
#include <QRect>

#include "render/outlined_text.h"
#include "render/render_log.h"

namespace orvix {
namespace {

constexpr int kSideMargin = 4;  // as DrawOutlinedText
constexpr int kBoxMargin = 4;   // round the statistics lines

QImage NewPicture(QSize size, const QColor& fill) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) {
    qCWarning(lcRender) << "no memory for an overlay picture of" << size << ": it is not shown";
    return {};
  }
  image.fill(fill);
  return image;
}

TextPicture Outlined(const QFont& font, const QString& text, const TextStyle& style) {
  const QFontMetrics metrics(font);
  const int advance = metrics.horizontalAdvance(text);
  // The picture is the text's advance and height plus padding on every side; for example, advance
  // 50 and height 16 give a 56 by 22 picture.
  QImage image = NewPicture(QSize(advance + 2 * kTextPadding, metrics.height() + 2 * kTextPadding), Qt::transparent);
  if (image.isNull()) return {};
  QPainter painter(&image);
  painter.setFont(font);
  // The text is already elided to fit its place: the rectangle here is made wider than the text
  // so that it is not elided again; the side margin is taken back out.
  DrawOutlinedText(painter, text, TextPlacement::kLeftTop, style.outline, style.text,
                   QRect(kTextPadding - kSideMargin, kTextPadding, image.width() + 4 * kSideMargin, metrics.height()));
  // Painting is ended while the image is still in place, before it is moved into the result.
  painter.end();
  return {std::move(image), advance};
}

TextPicture Words(const QFont& font, const QString& text, const TextStyle& style, QSize room) {
  // The picture is exactly the room's size, and the words are centred in it with no elision.
  // Advance stays 0 because the caller places the picture by the room.
  QImage image = NewPicture(room, Qt::transparent);
  if (image.isNull()) return {};
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(style.text);
  painter.drawText(QRect(QPoint(0, 0), room), Qt::AlignCenter, text);
  painter.end();
  return {std::move(image), 0};
}

TextPicture LinesBoxed(const QFont& font, const QStringList& lines, const TextStyle& style) {
  const QFontMetrics metrics(font);
  int width = 0;
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  // Width is the widest line plus margins, and height is one font height per line plus margins;
  // for example, 3 lines of height 15 give 45 + 8 = 53.
  QImage image = NewPicture(QSize(width + 2 * kBoxMargin, static_cast<int>(lines.size()) * metrics.height() + 2 * kBoxMargin),
                            style.veil);
  if (image.isNull()) return {};
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(style.text);
  // drawText with a point takes the baseline, so the first line starts one ascent below the top
  // margin.
  int y = kBoxMargin + metrics.ascent();
  for (const QString& line : lines) {
    painter.drawText(kBoxMargin, y, line);
    y += metrics.height();
  }
  painter.end();
  return {std::move(image), 0};
}

// Returns the part before the first tab, or an empty key for a line with no tab; such a line then
// draws no key column.
QString KeyOf(const QString& line) {
  const qsizetype tab = line.indexOf(QLatin1Char('\t'));
  return tab < 0 ? QString() : line.left(tab);
}

QString TextAfterKey(const QString& line) {
  const qsizetype tab = line.indexOf(QLatin1Char('\t'));
  // A line with no tab is all text.
  return tab < 0 ? line : line.mid(tab + 1);
}

TextPicture KeyTable(const QFont& font, const QStringList& lines, const TextStyle& style, QSize room) {
  const QFontMetrics metrics(font);
  const int lineHeight = metrics.height();
  const int margin = lineHeight / 2;
  const int gap = lineHeight;
  // Lines that do not fit under one another go on side by side, in as few blocks as fit the
  // room's height, so every line is shown. Each block as wide as its own lines need.
  const int count = static_cast<int>(lines.size());
  // At least one row, even when the room is shorter than one line plus margins.
  const int rowsThatFit = std::max(1, (room.height() - 2 * margin) / lineHeight);
  // Count is at least 1 here because MakeTextPicture returns early on no lines, so blocks and rows
  // are at least 1. Example: room 100 high, line height 16, margin 8 give 5 rows that fit. Then 12
  // lines give 3 blocks, and rows are rebalanced to 4 per block.
  const int blocks = (count + rowsThatFit - 1) / rowsThatFit;
  const int rows = (count + blocks - 1) / blocks;
  std::vector<int> keyWidths(static_cast<size_t>(blocks), 0), textWidths(static_cast<size_t>(blocks), 0);
  for (int i = 0; i < count; ++i) {
    // Lines fill the blocks top to bottom, rows lines per block, left to right.
    const auto b = static_cast<size_t>(i / rows);
    // Two pixels more than the whole-pixel advance: the elision measures the glyphs' own widths.
    keyWidths[b] = std::max(keyWidths[b], metrics.horizontalAdvance(KeyOf(lines[i])) + 2);
    textWidths[b] = std::max(textWidths[b], metrics.horizontalAdvance(TextAfterKey(lines[i])) + 2);
  }
  std::vector<int> lefts(static_cast<size_t>(blocks), margin);
  int width = margin;
  for (size_t b = 0; b < lefts.size(); ++b) {
    // The first block starts at the margin; each later block starts one gap after the previous
    // block's text column ends.
    lefts[b] = width + (b > 0 ? gap : 0);
    width = lefts[b] + keyWidths[b] + 2 * kSideMargin + gap + textWidths[b] + 2 * kSideMargin;
  }
  // The picture never exceeds the room in either direction, even when the blocks computed above
  // are wider.
  QImage image = NewPicture(QSize(std::min(width + margin, room.width()), std::min(lineHeight * rows + 2 * margin, room.height())),
                            style.veil);
  if (image.isNull()) return {};
  QPainter painter(&image);
  painter.setFont(font);
  for (int i = 0; i < count; ++i) {
    const auto b = static_cast<size_t>(i / rows);
    const int top = margin + (i % rows) * lineHeight;
    const QString key = KeyOf(lines[i]);
    if (!key.isEmpty()) {
      DrawOutlinedText(painter, key, TextPlacement::kLeftTop, style.outline, style.text,
                       QRect(lefts[b], top, keyWidths[b] + 2 * kSideMargin, lineHeight));
    }
    // The text column always starts after the key column and the gap, even with no key, so the
    // texts of one block line up.
    DrawOutlinedText(painter, TextAfterKey(lines[i]), TextPlacement::kLeftTop, style.outline, style.text,
                     QRect(lefts[b] + keyWidths[b] + 2 * kSideMargin + gap, top, textWidths[b] + 2 * kSideMargin, lineHeight));
  }
  painter.end();
  return {std::move(image), 0};
}

}  // namespace

TextPicture MakeTextPicture(const QFont& font, const QStringList& lines, const TextStyle& style, QSize room) {
  // No lines gives a null picture. The outlined and words looks use only the first line.
  if (lines.isEmpty()) return {};
  switch (style.look) {
    case TextLook::kOutlined:
      return Outlined(font, lines.front(), style);
    case TextLook::kWords:
      return Words(font, lines.front(), style, room);
    case TextLook::kLinesBoxed:
      return LinesBoxed(font, lines, style);
    case TextLook::kKeyTable:
      return KeyTable(font, lines, style, room);
  }
  // Reached only for a look value outside the enumerators.
  return {};
}

// Builds an outlined style from the two colours, with no veil.
TextPicture MakeOutlinedPicture(const QFont& font, const QString& text, const QColor& outline, const QColor& colour) {
  return Outlined(font, text, {TextLook::kOutlined, colour, outline, {}});
}

}  // namespace orvix
