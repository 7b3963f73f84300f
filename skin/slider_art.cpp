/*
 * Draws the slider's track and thumb as anti-aliased shapes on transparent premultiplied canvases.
 * The flag picks the played or idle colours for the track, and the active or idle look for the
 * thumb.
 */
#include "skin/slider_art.h"

#include <QPainter>

#include "skin/art_canvas.h"
#include "skin/palette.h"

namespace orvix::skin {

QImage DrawTrack(QSize size, bool played, qreal ratio) {
  QImage image = ArtCanvas(size, QImage::Format_ARGB32_Premultiplied, ratio);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double groove = 6.0;
  // A 6-pixel groove, inset 2 at each side and centred vertically: for 648 x 16 the bar is 644 x 6
  // at (2, 5), with ends rounded at half its height.
  const QRectF bar(2.0, (size.height() - groove) / 2.0, size.width() - 4.0, groove);
  p.setPen(Qt::NoPen);
  p.setBrush(played ? kAccent : kPanelEdge);
  p.drawRoundedRect(bar, groove / 2.0, groove / 2.0);
  return image;
}

QImage DrawThumb(int side, bool active, qreal ratio) {
  QImage image = ArtCanvas(QSize(side, side), QImage::Format_ARGB32_Premultiplied, ratio);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(side / 2.0, side / 2.0);
  // One pixel of margin keeps the 1.5 outline inside the canvas: a side of 16 gives radius 7 and
  // an inner dot of about 2.24.
  const double radius = side / 2.0 - 1.0;
  p.setPen(QPen(active ? Qt::white : kBase, 1.5));
  p.setBrush(active ? kAccent : kText);
  p.drawEllipse(centre, radius, radius);
  p.setPen(Qt::NoPen);
  p.setBrush(active ? QColor(Qt::white) : kAccent);
  p.drawEllipse(centre, radius * 0.32, radius * 0.32);
  return image;
}

}  // namespace orvix::skin
