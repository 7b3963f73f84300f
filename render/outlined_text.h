#pragma once
// Overlay text with a one-pixel outline: four copies in the outline colour moved diagonally by
// one pixel, then the text itself on top, so titles and the time stamp stay readable on any
// picture.

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QString>

namespace orvix {

// The stamp's format asks for bottom alignment without single-line mode; the platform then
// aligns to the top, and so do we: the stamp's rectangle reaches 8 pixels below the window, so
// bottom-aligned text would be cut off.
enum class TextPlacement { kLeftTop, kCentreTop };

// Draws without clipping, 4-pixel margins left and right, elided at the right when the text is
// wider than the rectangle between the margins.
void DrawOutlinedText(QPainter& painter, const QString& text, TextPlacement placement,
                      const QColor& outline, const QColor& color, const QRect& rect);

// Font pixel height for a size in points at the given vertical resolution, rounded half away
// from zero.
int PointsToPixels(int points, int dotsPerInch);

}  // namespace orvix
