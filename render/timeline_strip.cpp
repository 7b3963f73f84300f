/*
 * Draws the recording's timeline strip. Picture renders everything except the playback marker into
 * an image of the place's size. It lays down a veil, fills the bar grey, then draws recorded and
 * empty spans, time marks with labels that are skipped where they would overlap, bookmark
 * triangles and a selection shade. Set and Clear keep the content and that picture. Draw copies
 * the picture every frame, scaling it while its size differs, and adds the marker. XOf maps
 * moments linearly onto the bar that Bar computes, and FractionAt uses the same Bar, so positions
 * map back.
 */
#include "render/timeline_strip.h"

#include <algorithm>

#include <QFont>
#include <QFontMetrics>

#include "render/overlay_kinds.h"
#include "render/render_log.h"
#include "wire/calendar.h"

namespace orvix {
namespace {

const QColor kVeil(0, 0, 0, 150);
const QColor kUnknown(110, 110, 110);
const QColor kRecorded(70, 170, 90);
const QColor kEmpty(45, 45, 45);
const QColor kMarks(230, 230, 230);
const QColor kBookmark(250, 205, 40);
const QColor kSelection(70, 130, 230, 110);
const QColor kMarker(255, 255, 255);
const QColor kMarkerEdge(0, 0, 0);

// The label of a time mark: the hour and minute under a day's steps, else the month and day.
QString MarkLabel(int64_t moment, int64_t step) {
  const DateTimeRecord t = RecordFromSeconds(static_cast<uint32_t>(moment));
  const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar('0')); };
  // Steps under a day show the hour and minute (9 and 5 give "09:05"); longer steps show the month
  // and day.
  if (step < 86400) return two(t.hour) + ':' + two(t.minute);
  return two(t.month) + '/' + two(t.day);
}

int XOf(const QRect& bar, const TimelineStripContent& c, int64_t moment) {
  // An empty or inverted span maps every moment to the bar's left edge, which also avoids dividing
  // by zero.
  if (c.to <= c.from) return bar.left();
  const double f = static_cast<double>(moment - c.from) / static_cast<double>(c.to - c.from);
  // Example: from 0 to 3600, moment 900, bar left 10 and width 400 give 10 + 100 = 110. Moments
  // outside [from, to] land outside the bar.
  return bar.left() + static_cast<int>(f * bar.width());
}

}  // namespace

QRect TimelineStrip::Place(const QSize& size) {
  return OverlayPlace(OverlayKind::kTimeline, QRect(QPoint(0, 0), size));
}

QRect TimelineStrip::Bar(const QRect& place) {
  // The labels take the upper part, the bar the lower; a small margin at either end.
  const int margin = std::max(2, place.height() / 14);
  const int labels = place.height() * 9 / 20;
  return QRect(place.left() + margin, place.top() + labels, place.width() - 2 * margin,
               place.height() - labels - margin);
}

double TimelineStrip::FractionAt(const QRect& place, int x) {
  const QRect bar = Bar(place);
  // A bar with no width gives 0.
  return bar.width() > 0 ? static_cast<double>(x - bar.left()) / bar.width() : 0;
}

QImage TimelineStrip::Picture(const TimelineStripContent& c, const QSize& size) {
  QImage picture(size, QImage::Format_ARGB32_Premultiplied);
  if (picture.isNull()) {
    qCWarning(lcRender) << "no memory for the timeline strip of" << size << ": it is not shown";
    return {};
  }
  picture.fill(kVeil);
  QPainter painter(&picture);
  const QRect bar = Bar(QRect(QPoint(0, 0), size));
  // Unknown grey goes first and the spans are drawn over it. Empty spans come after recorded ones,
  // so any overlap shows as empty.
  painter.fillRect(bar, kUnknown);
  const auto fill = [&](const std::vector<TimelineStripContent::Span>& spans, const QColor& colour) {
    for (const auto& [first, end] : spans) {
      // Every span is at least one pixel wide. The corner form of QRect is inclusive, hence right
      // - 1.
      const int left = XOf(bar, c, first), right = std::max(XOf(bar, c, end), left + 1);
      painter.fillRect(QRect(QPoint(left, bar.top()), QPoint(right - 1, bar.bottom())), colour);
    }
  };
  fill(c.recorded, kRecorded);
  fill(c.empty, kEmpty);

  // Time marks at whole steps of the clock, each with its label where it fits.
  QFont font(QStringLiteral("Arial"));
  // The font takes 70% of the label band's height, but never less than 8 pixels.
  font.setPixelSize(std::max(8, bar.top() * 7 / 10));
  painter.setFont(font);
  const QFontMetrics metrics(font);
  painter.setPen(kMarks);
  if (c.markStep > 0 && c.to > c.from) {
    int labelEnd = -1;
    // The first mark is from rounded up to a whole step; from 5400 with step 3600 gives 7200.
    for (int64_t m = (c.from + c.markStep - 1) / c.markStep * c.markStep; m <= c.to; m += c.markStep) {
      const int x = XOf(bar, c, m);
      painter.drawLine(x, bar.top() - std::max(2, bar.top() / 5), x, bar.top() + bar.height() / 3);
      const QString label = MarkLabel(m, c.markStep);
      const int width = metrics.horizontalAdvance(label);
      // Labels are kept inside the picture. labelEnd adds a 4-pixel gap that the next label must
      // clear.
      const int left = std::clamp(x - width / 2, 0, size.width() - width);
      if (left <= labelEnd) continue;  // would overlap the one before
      painter.drawText(left, metrics.ascent() + 1, label);
      labelEnd = left + width + 4;
    }
  }
  for (const int64_t b : c.bookmarks) {
    const int x = XOf(bar, c, b);
    const int h = std::max(4, bar.height() / 3);
    // A downward triangle whose tip is h below the bar's top, h pixels wide at the top edge.
    const QPoint tip[] = {QPoint(x, bar.top() + h), QPoint(x - h / 2, bar.top()), QPoint(x + h / 2, bar.top())};
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBookmark);
    painter.drawPolygon(tip, 3);
  }
  if (c.selection) {
    const int left = XOf(bar, c, c.selection->first), right = XOf(bar, c, c.selection->second);
    // The selection shades the full height of the strip, labels included.
    painter.fillRect(QRect(QPoint(left, 0), QPoint(std::max(right, left + 1) - 1, size.height() - 1)), kSelection);
  }
  return picture;
}

void TimelineStrip::Set(const TimelineStripContent& content, const QImage& picture) {
  content_ = content;
  picture_ = picture;
}

void TimelineStrip::Clear() {
  content_.reset();
  picture_ = QImage();
}

void TimelineStrip::Draw(QPainter& painter, const QRect& place, std::optional<int64_t> shown) const {
  if (!content_ || picture_.isNull()) return;
  // An exact size is a plain copy; otherwise the picture is stretched into the place.
  if (picture_.size() == place.size()) {
    painter.drawImage(place.topLeft(), picture_);
  } else {
    painter.drawImage(place, picture_);  // a new size until the picture is made for it
  }
  // The marker is drawn only for a moment within [from, to].
  if (!shown || *shown < content_->from || *shown > content_->to) return;
  const QRect bar = Bar(place);
  const int x = XOf(bar, *content_, *shown);
  // A black band one pixel wider on each side frames a white band inset one pixel top and bottom.
  // A place 80 high gives half 2, so the bands are 7 and 5 pixels wide.
  const int half = std::max(1, place.height() / 40);
  painter.fillRect(QRect(x - half - 1, place.top(), 2 * half + 3, place.height()), kMarkerEdge);
  painter.fillRect(QRect(x - half, place.top() + 1, 2 * half + 1, place.height() - 2), kMarker);
}

}  // namespace orvix
