#pragma once
// The symbols on the buttons, drawn as anti-aliased vector shapes so each reads at its small size.

#include <QColor>
#include <QPainter>
#include <QRectF>

#include "skin/skin_catalogue.h"

namespace orvix::skin {

// Draws the symbol of the glyph centred in box (a square for icons, the whole face for a channel
// number) in the ink colour; mark is the colour of the live dot.
void DrawGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& ink, const QColor& mark,
               const char* label);

// The caption font of the wide buttons and the form.
QFont CaptionFont(int pixelSize, bool bold);

}  // namespace orvix::skin
