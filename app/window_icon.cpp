/*
 * Draws the viewer's icon with QPainter at several pixel sizes and hands that set over as the
 * fallback for the theme's "orvix" icon.
 */
#include "app/window_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orvix {
namespace {

// The picture of app/orvix.svg, on its 64 x 64 grid.
QPixmap DrawnIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // All coordinates below are on the 64-unit grid; the scale maps them to pixels, e.g. 32 / 64 =
  // 0.5 for a 32-pixel icon, so one drawing serves every size.
  p.scale(size / 64.0, size / 64.0);
  p.setPen(QPen(QColor(0x36, 0x3e, 0x4a), 2));
  p.setBrush(QColor(0x18, 0x1c, 0x23));
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
  p.setPen(Qt::NoPen);
  const struct {
    qreal x, y;
    QColor colour;
  } panes[] = {{11, 11, QColor(0x00, 0xa0, 0xf0)},
               {34, 11, QColor(0x2c, 0x34, 0x40)},
               {11, 34, QColor(0x2c, 0x34, 0x40)},
               {34, 34, QColor(0x00, 0x6e, 0xb0)}};
  // Four 19-unit panes, starting at 11 and 34, leave a 4-unit gap between them and form a
  // two-by-two grid inside the frame.
  for (const auto& pane : panes) {
    p.setBrush(pane.colour);
    p.drawRoundedRect(QRectF(pane.x, pane.y, 19, 19), 3, 3);
  }
  QPainterPath play;
  play.moveTo(17, 15.5);
  play.lineTo(26, 20.5);
  play.lineTo(17, 25.5);
  play.closeSubpath();
  p.fillPath(play, Qt::white);
  p.setBrush(QColor(0xe0, 0x48, 0x48));
  p.drawEllipse(QPointF(43.5, 20.5), 4, 4);
  return pixmap;
}

}  // namespace

QIcon ViewerIcon() {
  QIcon drawn;
  // Each size is drawn on its own, and QIcon picks among these pixmaps by the size it is asked
  // for.
  for (int size : {16, 32, 48, 64, 128}) drawn.addPixmap(DrawnIcon(size));
  // The drawn set is used only where the theme has no "orvix" icon.
  return QIcon::fromTheme(QStringLiteral("orvix"), drawn);
}

}  // namespace orvix
