#pragma once
// TimelineStrip: the recording's timeline drawn across the lower part of the picture, above
// the time stamp so the stamp stays readable: the time marks with their labels, the bar of the
// shown span (video known there, known to be empty, or not known yet), the bookmarks as ticks,
// a selected span shaded, and the shown moment as a marker.
//
// Everything but the marker changes only when the operator zooms, pans, selects or adds a
// bookmark, or when something new is learned of the recording: it is drawn into a picture
// once per change, on the window thread and outside the display's lock (Picture). Each frame
// then copies that picture and draws the marker, which follows playback at any speed.
//
// Its place is the timeline kind's in the overlay table (overlay_kinds.h), scaled with the
// picture like the other kinds.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace orvix {

// What the strip shows; moments are whole seconds since 1970 in recorder time.
struct TimelineStripContent {
  using Span = std::pair<int64_t, int64_t>;  // [first, second)
  int64_t from = 0, to = 0;                  // the span the strip's width shows
  int64_t markStep = 3600;                   // seconds between time marks
  std::vector<Span> recorded;                // known to hold video, within [from, to)
  std::vector<Span> empty;                   // known to hold none
  std::vector<int64_t> bookmarks;
  std::optional<Span> selection;
  bool operator==(const TimelineStripContent&) const = default;
};

class TimelineStrip {
 public:
  // The strip's place on a picture of `size`.
  static QRect Place(const QSize& size);
  // The bar inside the strip's place: the part of it a moment maps onto.
  static QRect Bar(const QRect& place);
  // The fraction of the bar's width at x (0 its left edge, 1 its right; outside for x beyond).
  static double FractionAt(const QRect& place, int x);

  // The strip drawn at `size` (the place's size), without the marker; null with no memory
  // (logged).
  static QImage Picture(const TimelineStripContent& content, const QSize& size);

  // What the display keeps: the content and its picture (window thread sets, under the
  // display's lock).
  void Set(const TimelineStripContent& content, const QImage& picture);
  void Clear();
  bool shown() const { return content_.has_value(); }
  const std::optional<TimelineStripContent>& content() const { return content_; }
  QSize pictureSize() const { return picture_.size(); }

  // Copies the picture into its place (Place of the picture's size) and draws the marker at
  // `shown`.
  void Draw(QPainter& painter, const QRect& place, std::optional<int64_t> shown) const;

 private:
  std::optional<TimelineStripContent> content_;
  QImage picture_;
};

}  // namespace orvix
