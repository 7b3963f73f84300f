/*
 * Paints one state of a button face onto a transparent canvas. It picks that state's colours, then
 * draws the outline: an ellipse for the Exit glyph and a rounded rectangle for every other glyph.
 * The content then takes one of three layouts: a glyph and caption centred together when there is
 * a label, the glyph over the whole face for Channel, or a single centred icon otherwise. A
 * pressed face shifts only its content down, never the outline.
 */
#include "skin/button_art.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include "skin/art_canvas.h"

#include "skin/glyphs.h"
#include "skin/palette.h"

namespace orvix::skin {
namespace {

struct FaceColours {
  QColor top, bottom, edge, ink, mark;
};

// Normal breaks out of the switch and gets the colours after it; any value not listed gets the
// same.
FaceColours ColoursOf(Face face) {
  switch (face) {
    case Face::Over:
      return {kFaceHover.lighter(112), kFaceHover, kAccent, Qt::white, kAccent};
    case Face::Down:
      return {kAccentDeep, kAccentDeep.darker(115), kAccent, Qt::white, Qt::white};
    case Face::Disabled:
      return {kFaceDisabled, kFaceDisabled, kPanelEdge, kTextDisabled, kTextDisabled};
    case Face::Normal:
      break;
  }
  return {kFace.lighter(110), kFace, kEdge, kText, kAccent};
}

// A short side of 12 gives 2.5, 20 gives 4.5, and 32 gives 6.0.
double CornerRadius(QSize size) {
  const int shortSide = std::min(size.width(), size.height());
  if (shortSide <= 14) return 2.5;
  return shortSide >= 30 ? 6.0 : 4.5;
}

// Wide buttons carry an icon and a caption, centred as one group.
void DrawCaptioned(QPainter& p, const ButtonArt& button, const QRectF& face,
                   const FaceColours& c) {
  const QFont font = CaptionFont(11, true);
  const double textWidth = QFontMetricsF(font).horizontalAdvance(QString::fromLatin1(button.label));
  const double icon = 14.0;
  const double gap = 8.0;
  // The icon, gap and text are centred as one group: with the centre at x = 60 and text 40 wide,
  // the group is 62 wide and starts at 29, so the text begins at 51.
  const double left = face.center().x() - (icon + gap + textWidth) / 2.0;
  DrawGlyph(p, button.glyph, QRectF(left, face.center().y() - icon / 2.0, icon, icon), c.ink,
            c.mark, button.label);
  p.setFont(font);
  p.setPen(c.ink);
  p.drawText(QRectF(left + icon + gap, face.top(), textWidth + 4.0, face.height()),
             Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(button.label));
}

}  // namespace

QImage DrawButtonFace(const ButtonArt& button, Face face, QSize size, qreal ratio) {
  QImage image = ArtCanvas(size, QImage::Format_ARGB32_Premultiplied, ratio);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  const FaceColours c = ColoursOf(face);
  // A pressed face sinks by one pixel so the press is felt, not only seen.
  const double sink = face == Face::Down ? 1.0 : 0.0;
  // Half-pixel inset so the 1-pixel edge stays inside the image.
  const QRectF outline = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient fill(outline.topLeft(), outline.bottomLeft());
  fill.setColorAt(0.0, c.top);
  fill.setColorAt(1.0, c.bottom);
  p.setBrush(fill);
  p.setPen(QPen(c.edge, 1.0));
  if (button.glyph == Glyph::Exit) {
    p.drawEllipse(outline);
  } else {
    const double r = CornerRadius(size);
    p.drawRoundedRect(outline, r, r);
  }

  // The sink moves only the content; the outline drawn above stays where it is.
  const QRectF face2 = outline.translated(0, sink);
  // A Channel button always takes the whole-face branch, even when it has a label.
  if (button.label[0] != '\0' && button.glyph != Glyph::Channel) {
    DrawCaptioned(p, button, face2, c);
  } else if (button.glyph == Glyph::Channel) {
    DrawGlyph(p, button.glyph, face2, c.ink, c.mark, button.label);
  } else {
    // Icon-only buttons: the symbol fills most of the shorter side.
    const double side = std::max(8.0, std::min(face2.width(), face2.height()) * 0.62);
    DrawGlyph(p, button.glyph,
              QRectF(face2.center().x() - side / 2.0, face2.center().y() - side / 2.0, side, side),
              c.ink, c.mark, button.label);
  }
  return image;
}

}  // namespace orvix::skin
