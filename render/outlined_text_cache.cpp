/*
 * Keeps outlined texts as transparent pictures, each keyed by font key, text and both colours, and
 * drops the least recently used picture when the cache is full. Place elides the text with the
 * same margins DrawOutlinedText uses and looks up the elided text. On a miss, Draw renders it
 * once. Place then returns the picture with the corner that puts the text where DrawOutlinedText
 * would put it. A counter bumped on every lookup orders the entries by last use.
 */
#include "render/outlined_text_cache.h"

#include <QFontMetrics>

#include <algorithm>

namespace orvix {
namespace {
constexpr int kSideMargin = 4;  // as DrawOutlinedText
}

const OutlinedTextCache::Entry& OutlinedTextCache::Find(const QFont& font, const QString& text,
                                                        const QColor& outline,
                                                        const QColor& color) {
  const QString key = font.key();
  ++clock_;
  for (Entry& e : entries_) {
    if (e.text == text && e.fontKey == key && e.outline == outline.rgb() && e.color == color.rgb()) {
      e.lastUse = clock_;
      return e;
    }
  }
  // At the limit, the entry with the smallest lastUse is erased before the new one is added. The
  // erase and the push_back move entries and invalidate references returned earlier, so Place
  // copies the image at once.
  if (entries_.size() >= kMaxEntries) {
    entries_.erase(std::min_element(entries_.begin(), entries_.end(),
                                    [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; }));
  }
  Drawn drawn = Draw(font, text, outline, color);
  entries_.push_back({key, text, outline.rgb(), color.rgb(), drawn.advance, std::move(drawn.image), clock_});
  return entries_.back();
}

OutlinedTextCache::Drawn OutlinedTextCache::Draw(const QFont& font, const QString& text,
                                                 const QColor& outline, const QColor& color) {
  const QFontMetrics metrics(font);
  const int advance = metrics.horizontalAdvance(text);
  QImage image(advance + 2 * kPadding, metrics.height() + 2 * kPadding,
               QImage::Format_ARGB32_Premultiplied);
  // Transparent, so only the text and its outline cover the frame when the picture is blended.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  // Each margin is taken back out of the rectangle: an advance of 50 gives a 56-pixel picture and
  // a rectangle from x = -1 that is 72 wide. Inside the margins the text starts at x = 3 with 64
  // pixels of room, so it is never elided.
  painter.setFont(font);
  // The text is already elided to fit its place: the rectangle here is made wider than the text
  // so that it is not elided again; the side margin is taken back out.
  DrawOutlinedText(painter, text, TextPlacement::kLeftTop, outline, color,
                   QRect(kPadding - kSideMargin, kPadding, image.width() + 4 * kSideMargin,
                         metrics.height()));
  // Ends the painter before the image is moved out of this function.
  painter.end();
  return {std::move(image), advance};
}

// The same inner width that DrawOutlinedText elides to, so Place caches the string that would have
// been drawn.
int OutlinedTextCache::RoomIn(const QRect& rect) { return std::max(rect.width() - 2 * kSideMargin, 0); }

QPoint OutlinedTextCache::TopLeft(TextPlacement placement, const QRect& rect, int advance) {
  const QRect inner = rect.adjusted(kSideMargin, 0, -kSideMargin, 0);
  // Centred on the inner rectangle and moved back by kPadding, because the text sits kPadding
  // inside its picture. A rectangle at 0 that is 200 wide gives an inner rectangle at 4 that is
  // 192 wide; an advance of 100 puts the text at 50 and the picture at 47.
  const int left = placement == TextPlacement::kLeftTop ? inner.left() : inner.left() + (inner.width() - advance) / 2;
  return {left - kPadding, inner.top() - kPadding};
}

OutlinedTextCache::Placed OutlinedTextCache::Place(const QFont& font, const QString& text,
                                                   TextPlacement placement,
                                                   const QColor& outline, const QColor& color,
                                                   const QRect& rect) {
  const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, RoomIn(rect));
  const Entry& e = Find(font, shown, outline, color);
  return {e.image, TopLeft(placement, rect, e.advance)};
}

}  // namespace orvix
