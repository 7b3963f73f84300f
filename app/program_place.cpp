/*
 * Works out where the program's folder and settings file lie from the folder holding the
 * executable, and fills an empty HOME from the user database; main() calls SettleHome before the
 * application object exists.
 */
#include "app/program_place.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace orvix {

ProgramPlace LocateProgram(const QString& executableFolder, const QString& settingsOption) {
  ProgramPlace place;
  place.buildTree = QFileInfo::exists(QDir(executableFolder).filePath(QString::fromLatin1(kBuildTreeMarker)));
  // cleanPath folds any "." or ".." steps of the joined path, so the folder reads as a plain
  // absolute path.
  place.programFolder =
      place.buildTree ? executableFolder
                      : QDir::cleanPath(QDir(executableFolder).filePath(QStringLiteral(ORVIX_PRIVATE_FOLDER_FROM_BIN)));
  // --settings wins in both places; in the build tree without it, settingsFile stays empty,
  // meaning info.ini beside the program.
  if (!settingsOption.isEmpty()) {
    place.settingsFile = settingsOption;
  } else if (!place.buildTree) {
    place.settingsFile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/orvix/info.ini");
  }
  return place;
}

void SettleHome() {
  if (!qEnvironmentVariableIsEmpty("HOME")) return;
  // A record with an empty home is skipped as well, so HOME is never set to an empty string.
  if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr && user->pw_dir[0]) {
    qputenv("HOME", user->pw_dir);
  }
}

}  // namespace orvix
