#pragma once
// One button picture: a rounded face in the state's colours with the button's symbol.

#include <QImage>
#include <QSize>

#include "skin/skin_catalogue.h"

namespace orvix::skin {

// Premultiplied ARGB of the given size; transparent around the face.
QImage DrawButtonFace(const ButtonArt& button, Face face, QSize size, qreal ratio = 1.0);

}  // namespace orvix::skin
