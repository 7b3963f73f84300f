#pragma once
// Skin pictures for the screen the form is on. The skin's rectangles are in the form's units;
// on a high-DPI screen (two or more pixels per unit) the pictures drawn with twice the pixels,
// "<name>@2x.bmp" beside "<name>.bmp", are used where they exist, so the form is as sharp as
// the screen. Elsewhere, and where no such picture exists, the ordinary one is used.

#include <QImage>
#include <QString>

namespace orvix {

// Pixels per form unit of the screen (1 on an ordinary screen).
qreal ScreenPixelRatio();
// The ratio the skin pictures are chosen for: 2 on a screen of two or more pixels per unit, else 1.
int SkinPictureRatio();
// "<stem>@<ratio>x<extension>" for a ratio above 1, else the name itself.
QString SkinFileAtRatio(const QString& name, int ratio);
// LoadSkinPicture of the picture for the screen: a picture for a higher ratio comes back with
// that device pixel ratio, so it is drawn at the same size in form units.
QImage LoadSkinPictureForScreen(const QString& path);

}  // namespace orvix
