#pragma once
// A picture of the skin as the operator first sees it: the background with every button in its
// normal picture and the slider part-way along, read back from the written files through the
// skin library, so the preview shows what the program will load.

#include <QImage>
#include <QString>

namespace orvix::skin {

// folder holds img/. A null image when a picture cannot be loaded.
QImage ComposePreview(const QString& folder);

}  // namespace orvix::skin
