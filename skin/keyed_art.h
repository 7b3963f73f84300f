#pragma once
// Art is drawn anti-aliased with alpha, but a skin picture has no alpha: it has magenta. Mostly
// transparent pixels become magenta; the rest are blended over the form pixels the picture will
// sit on, so soft edges match the form instead of fringing pink.

#include <QImage>

namespace orvix::skin {

// art: premultiplied ARGB; under: the form's pixels beneath it, same size. Returns RGB32.
QImage KeyOntoForm(const QImage& art, const QImage& under);

}  // namespace orvix::skin
