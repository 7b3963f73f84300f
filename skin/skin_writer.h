#pragma once
// Writes the whole skin: every picture file the program reads from img/.

#include <QString>
#include <QStringList>

namespace orvix::skin {

// Creates imgFolder if needed and writes every file into it. Returns the names written, or an
// empty list when a file could not be written.
QStringList WriteSkin(const QString& imgFolder);

}  // namespace orvix::skin
