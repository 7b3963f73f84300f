#pragma once
// Writes the whole skin: every picture file the program reads from img/.

#include <QString>
#include <QStringList>

namespace orvix::skin {

// Creates imgFolder if needed and writes every file into it. Returns the names written, or an
// empty list when a file could not be written. At a ratio of 2 every picture is drawn with
// twice the pixels for a high-DPI screen and named "<name>@2x.bmp" beside the others.
QStringList WriteSkin(const QString& imgFolder, int ratio = 1);
// "<name>.bmp" at ratio 1, "<name>@<ratio>x.bmp" otherwise.
QString FileNameAtRatio(const QString& name, int ratio);

}  // namespace orvix::skin
