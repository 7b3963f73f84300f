#pragma once
// The 880 x 660 form background: title bar, video bezel, the panels under the controls, the
// recessed wells of the edits and the captions of the fields, all placed by the skin layout.

#include <QImage>

namespace orvix::skin {

// RGB32, opaque.
QImage DrawBackground(qreal ratio = 1.0);

}  // namespace orvix::skin
