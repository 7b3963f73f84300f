#pragma once
// The version shown on the form, from the project's version: "Ver 1. 0. 1. 3" for 1.0.1.3.

#include <QString>

namespace orvix {

QString VersionText(int major, int minor, int patch, int build);
// The program's own version (set by the build), or "Ver Unknown " when the build gave none.
QString ProgramVersionText();

}  // namespace orvix
