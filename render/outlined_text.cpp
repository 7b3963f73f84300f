/*
 * Draws the elided text four times in the outline colour, each copy moved one pixel diagonally,
 * then once in the text colour; it also turns point sizes into pixels.
 */
#include "render/outlined_text.h"

#include <QFontMetrics>

namespace orvix {
namespace {
constexpr int kSideMargin = 4;
}

// Adding 36, half of 72, before dividing rounds to the nearest pixel: 10 points at 96 dpi gives
// (960 + 36) / 72 = 13.
int PointsToPixels(int points, int dotsPerInch) { return (points * dotsPerInch + 36) / 72; }

void DrawOutlinedText(QPainter& painter, const QString& text, TextPlacement placement,
                      const QColor& outline, const QColor& color, const QRect& rect) {
  const QRect inner = rect.adjusted(kSideMargin, 0, -kSideMargin, 0);
  const QString shown =
      QFontMetrics(painter.font()).elidedText(text, Qt::ElideRight, std::max(inner.width(), 0));
  const int flags = Qt::TextDontClip | Qt::TextSingleLine |
                    (placement == TextPlacement::kLeftTop ? (Qt::AlignLeft | Qt::AlignTop)
                                                          : (Qt::AlignHCenter | Qt::AlignTop));
  painter.setPen(outline);
  for (const QPoint offset : {QPoint(-1, -1), QPoint(1, -1), QPoint(-1, 1), QPoint(1, 1)}) {
    painter.drawText(inner.translated(offset), flags, shown);
  }
  painter.setPen(color);
  painter.drawText(inner, flags, shown);
}

}  // namespace orvix
