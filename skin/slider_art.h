#pragma once
// The position slider's pictures: the channel in its idle and played colours, and the thumb in
// its idle and grabbed looks.

#include <QImage>
#include <QSize>

namespace orvix::skin {

// Premultiplied ARGB; transparent around the groove and the thumb.
QImage DrawTrack(QSize size, bool played, qreal ratio = 1.0);
QImage DrawThumb(int side, bool active, qreal ratio = 1.0);

}  // namespace orvix::skin
