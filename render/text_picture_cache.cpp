/*
 * Keeps text pictures in a vector of at most kMaxEntries entries. Each entry's key is the style,
 * the font's key, the lines and, for the two looks made to a room, the room. Every Lookup advances
 * a use clock and stamps the entry it finds. Keep drops the least recently used entry when the
 * vector is full. Get makes a missing picture on the spot, while Find and Put let a caller look up
 * and store separately. Place elides a text to its rectangle, gets its outlined picture and works
 * out its corner.
 */
#include "render/text_picture_cache.h"

#include <algorithm>
#include <utility>

#include <QFontMetrics>

namespace orvix {
namespace {
constexpr int kSideMargin = 4;  // as DrawOutlinedText
}

TextPictureCache::Key TextPictureCache::KeyOf(const QFont& font, const QStringList& lines, const TextStyle& style,
                                              QSize room) {
  // Only two looks are made to a room; the others are the same picture in any.
  const bool roomMatters = style.look == TextLook::kWords || style.look == TextLook::kKeyTable;
  // Other looks key on an empty room, so one picture serves every room.
  return {style, font.key(), lines, roomMatters ? room : QSize()};
}

TextPictureCache::Entry* TextPictureCache::Lookup(const Key& key) {
  // The clock ticks on hits and misses alike, so an entry that Keep adds right after a miss
  // carries the newest stamp.
  ++clock_;
  for (Entry& e : entries_) {
    if (e.key == key) {
      e.lastUse = clock_;
      return &e;
    }
  }
  return nullptr;
}

TextPictureCache::Entry& TextPictureCache::Keep(Key key, TextPicture picture) {
  if (entries_.size() >= kMaxEntries) {
    // A linear scan for the smallest stamp; it runs only when the vector is full.
    entries_.erase(std::min_element(entries_.begin(), entries_.end(),
                                    [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; }));
  }
  entries_.push_back({std::move(key), std::move(picture), clock_});
  return entries_.back();
}

const TextPicture& TextPictureCache::Get(const QFont& font, const QStringList& lines, const TextStyle& style,
                                         QSize room) {
  Key key = KeyOf(font, lines, style, room);
  if (Entry* kept = Lookup(key)) return kept->picture;
  // Counts only misses in Get; pictures stored through Put are not counted.
  ++made_;
  // The reference points into entries_, so a later Keep (erase or push_back) can invalidate it; a
  // caller that keeps the picture should copy the image.
  return Keep(std::move(key), MakeTextPicture(font, lines, style, room)).picture;
}

const TextPicture* TextPictureCache::Find(const QFont& font, const QStringList& lines, const TextStyle& style,
                                          QSize room) {
  Entry* kept = Lookup(KeyOf(font, lines, style, room));
  return kept != nullptr ? &kept->picture : nullptr;
}

void TextPictureCache::Put(const QFont& font, const QStringList& lines, const TextStyle& style, QSize room,
                           TextPicture picture) {
  Key key = KeyOf(font, lines, style, room);
  if (Entry* kept = Lookup(key)) {
    // Put replaces the picture of an existing entry instead of adding a second one.
    kept->picture = std::move(picture);
    return;
  }
  Keep(std::move(key), std::move(picture));
}

// The side margins come off both ends, and the result is clamped at 0; a rect 6 wide gives 0.
int TextPictureCache::RoomIn(const QRect& rect) { return std::max(rect.width() - 2 * kSideMargin, 0); }

QPoint TextPictureCache::TopLeft(TextPlacement placement, const QRect& rect, int advance) {
  const QRect inner = rect.adjusted(kSideMargin, 0, -kSideMargin, 0);
  // Centred text starts half the spare width in; an inner width of 100 and an advance of 60 give
  // left + 20. The padding is then subtracted because the picture has kTextPadding around its
  // text.
  const int left = placement == TextPlacement::kLeftTop ? inner.left() : inner.left() + (inner.width() - advance) / 2;
  return {left - kTextPadding, inner.top() - kTextPadding};
}

TextPictureCache::Placed TextPictureCache::Place(const QFont& font, const QString& text, TextPlacement placement,
                                                 const QColor& outline, const QColor& color, const QRect& rect) {
  // The text is elided to the room before the lookup, so the key holds the shown text.
  const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, RoomIn(rect));
  const TextPicture& picture = Get(font, {shown}, {TextLook::kOutlined, color, outline, {}});
  return {picture.image, TopLeft(placement, rect, picture.advance)};
}

}  // namespace orvix
