/*
 * Draws each button symbol with a QPainter into a caller-given box, at points scaled from
 * fractions of that box so one drawing fits every button size. DrawGlyph picks the shape from the
 * glyph and sets its own pens, brushes and font between save and restore, so the caller's painter
 * comes back unchanged. It uses the small helpers for arrows, filled triangles and the magnifier,
 * and CaptionFont for the channel numbers.
 */
#include "skin/glyphs.h"

#include <QPainterPath>

namespace orvix::skin {
namespace {

// Coordinates below are fractions of the glyph box, so one drawing serves every button size.
struct Box {
  QRectF r;
  // Maps a fraction of the box to a point: in a box at (10, 20) of size 40 x 20, at(0.5, 0.5)
  // gives (30, 30).
  QPointF at(double fx, double fy) const {
    return {r.left() + fx * r.width(), r.top() + fy * r.height()};
  }
  // The shorter side, so round shapes and tick lengths stay inside a box that is not square.
  double s() const { return std::min(r.width(), r.height()); }
};

QPen Stroke(const QColor& ink, double width) {
  return QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Both head strokes run back from the tip by head on each axis, so the arrow only ever points
// toward larger x.
void Arrow(QPainter& p, QPointF from, QPointF to, double head) {
  p.drawLine(from, to);
  p.drawLine(to, to + QPointF(-head, -head));
  p.drawLine(to, to + QPointF(-head, head));
}

void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c) {
  QPainterPath path;
  path.moveTo(a);
  path.lineTo(b);
  path.lineTo(c);
  path.closeSubpath();
  p.drawPath(path);
}

// Takes its colour from the current pen; the handle is stroked 0.6 wider than the ring so it reads
// heavier.
void Magnifier(QPainter& p, const Box& b, double weight) {
  const double radius = 0.3 * b.s();
  const QPointF centre = b.at(0.42, 0.42);
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(centre, radius, radius);
  p.setPen(Stroke(p.pen().color(), weight + 0.6));
  p.drawLine(b.at(0.65, 0.65), b.at(0.92, 0.92));
}

}  // namespace

QFont CaptionFont(int pixelSize, bool bold) {
  QFont font("Arial");
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  // Spacing is in absolute pixels, wider for bold captions.
  font.setLetterSpacing(QFont::AbsoluteSpacing, bold ? 0.8 : 0.4);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

void DrawGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& ink, const QColor& mark,
               const char* label) {
  const Box b{box};
  // Stroke width grows with the box but never drops below 1.4: an 18-pixel box gives 2.0, and a
  // 9-pixel box gets the floor.
  const double weight = std::max(1.4, b.s() / 9.0);
  p.save();
  p.setPen(Stroke(ink, weight));
  p.setBrush(Qt::NoBrush);
  switch (glyph) {
    case Glyph::Channel: {
      p.setFont(CaptionFont(13, true));
      // The label is the channel number, centred in the whole box with no fraction scaling.
      p.drawText(box, Qt::AlignCenter, QString::fromLatin1(label));
      break;
    }
    case Glyph::Connect:
      p.drawPolyline(QPolygonF({b.at(0.55, 0.1), b.at(0.9, 0.1), b.at(0.9, 0.9), b.at(0.55, 0.9)}));
      Arrow(p, b.at(0.05, 0.5), b.at(0.68, 0.5), 0.22 * b.s());
      break;
    case Glyph::Disconnect:
      p.drawPolyline(QPolygonF({b.at(0.45, 0.1), b.at(0.1, 0.1), b.at(0.1, 0.9), b.at(0.45, 0.9)}));
      Arrow(p, b.at(0.35, 0.5), b.at(0.95, 0.5), 0.22 * b.s());
      break;
    case Glyph::Freeze: {
      const QPointF c = b.at(0.5, 0.5);
      // Three full-length bars, rotated to 90, 150 and 210 degrees about the centre, make a
      // six-armed star; each bar gets a V of two ticks at 62 percent of the way toward each end.
      for (int i = 0; i < 3; ++i) {
        p.save();
        p.translate(c);
        p.rotate(90.0 + 60.0 * i);
        const double arm = 0.46 * b.s();
        const double tick = 0.16 * b.s();
        p.drawLine(QPointF(-arm, 0), QPointF(arm, 0));
        for (double end : {-arm * 0.62, arm * 0.62}) {
          const double dir = end < 0 ? -1.0 : 1.0;
          p.drawLine(QPointF(end, 0), QPointF(end + dir * tick, -tick));
          p.drawLine(QPointF(end, 0), QPointF(end + dir * tick, tick));
        }
        p.restore();
      }
      break;
    }
    case Glyph::Unfreeze:
      p.drawEllipse(b.at(0.5, 0.5), 0.45 * b.s(), 0.45 * b.s());
      // The pen is cleared before the fill so the triangle is solid ink with no stroked outline.
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      Triangle(p, b.at(0.4, 0.28), b.at(0.4, 0.72), b.at(0.74, 0.5));
      break;
    case Glyph::Search:
      Magnifier(p, b, weight);
      break;
    case Glyph::Live: {
      // Only the live symbol uses mark instead of ink, for both the ring and the dot.
      p.setPen(Stroke(mark, weight * 0.8));
      p.drawEllipse(b.at(0.5, 0.5), 0.42 * b.s(), 0.42 * b.s());
      p.setPen(Qt::NoPen);
      p.setBrush(mark);
      p.drawEllipse(b.at(0.5, 0.5), 0.22 * b.s(), 0.22 * b.s());
      break;
    }
    case Glyph::Play:
      p.setPen(Stroke(ink, 1.2));
      p.setBrush(ink);
      Triangle(p, b.at(0.3, 0.2), b.at(0.3, 0.8), b.at(0.82, 0.5));
      break;
    case Glyph::Pause:
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      p.drawRoundedRect(QRectF(b.at(0.24, 0.2), b.at(0.42, 0.8)), 1.2, 1.2);
      p.drawRoundedRect(QRectF(b.at(0.58, 0.2), b.at(0.76, 0.8)), 1.2, 1.2);
      break;
    case Glyph::Split1:
      p.setPen(Stroke(ink, 1.5));
      p.setBrush(QColor(ink.red(), ink.green(), ink.blue(), 70));
      p.drawRoundedRect(QRectF(b.at(0.1, 0.18), b.at(0.9, 0.82)), 2, 2);
      break;
    case Glyph::Split4:
      p.setPen(Stroke(ink, 1.3));
      p.setBrush(QColor(ink.red(), ink.green(), ink.blue(), 70));
      // Four cells 0.36 wide and 0.28 high start at 0.1 and 0.54. That leaves a gap of 0.08
      // between the columns (0.46 to 0.54) and between the rows.
      for (double fx : {0.1, 0.54}) {
        for (double fy : {0.18, 0.54}) {
          p.drawRoundedRect(QRectF(b.at(fx, fy), b.at(fx + 0.36, fy + 0.28)), 1.2, 1.2);
        }
      }
      break;
    case Glyph::TimeUp:
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      Triangle(p, b.at(0.18, 0.72), b.at(0.82, 0.72), b.at(0.5, 0.26));
      break;
    case Glyph::TimeDown:
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      Triangle(p, b.at(0.18, 0.28), b.at(0.82, 0.28), b.at(0.5, 0.74));
      break;
    case Glyph::SearchTime: {
      const QPointF c = b.at(0.5, 0.5);
      p.setPen(Stroke(ink, 1.5));
      p.drawEllipse(c, 0.44 * b.s(), 0.44 * b.s());
      p.drawLine(c, b.at(0.5, 0.2));
      p.drawLine(c, b.at(0.74, 0.5));
      break;
    }
    case Glyph::Exit: {
      const QRectF ring(b.at(0.2, 0.2), b.at(0.8, 0.8));
      p.setPen(Stroke(ink, weight * 0.9));
      // Arc angles are in sixteenths of a degree: starting at 120 and sweeping 300
      // counter-clockwise ends at 60, leaving a gap at the top for the vertical bar.
      p.drawArc(ring, 120 * 16, 300 * 16);
      p.drawLine(b.at(0.5, 0.1), b.at(0.5, 0.46));
      break;
    }
  }
  p.restore();
}

}  // namespace orvix::skin
