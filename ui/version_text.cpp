/*
 * Builds the form's version text from four numbers joined by a dot and a space; the program's own
 * version needs all four build-defined version macros.
 */
#include "ui/version_text.h"

namespace orvix {

QString VersionText(int major, int minor, int patch, int build) {
  return QString::asprintf("Ver %d. %d. %d. %d", major, minor, patch, build);
}

QString ProgramVersionText() {
#if defined(ORVIX_VERSION_MAJOR) && defined(ORVIX_VERSION_MINOR) && defined(ORVIX_VERSION_PATCH) && \
    defined(ORVIX_VERSION_TWEAK)
  return VersionText(ORVIX_VERSION_MAJOR, ORVIX_VERSION_MINOR, ORVIX_VERSION_PATCH, ORVIX_VERSION_TWEAK);
#else
  return QStringLiteral("Ver Unknown ");
#endif
}

}  // namespace orvix
