#pragma once
// Where the viewer finds its skin library and img/, and where it keeps info.ini.
//
// Run from the build tree (its folder holds the marker file the build writes there), all of it
// sits beside the program, as it always has. Installed, the program is in <prefix>/bin, its
// skin library and pictures in its private folder under <prefix>/lib, and info.ini in the
// user's configuration folder ($XDG_CONFIG_HOME/orvix, ~/.config/orvix by default). --settings
// FILE names the settings file in either case.

#include <QString>

namespace orvix {

// The file the build writes beside its programs; never installed.
inline constexpr const char* kBuildTreeMarker = "orvix-build-tree";

struct ProgramPlace {
  bool buildTree = false;
  QString programFolder;  // skin library and img/
  QString settingsFile;   // "" = info.ini beside the program
};

// executableFolder: the folder the running program's file is in.
ProgramPlace LocateProgram(const QString& executableFolder, const QString& settingsOption);

// Gives HOME a value from the user database when it is unset, so the configuration folder is
// the user's own and not a folder under the root directory. Call before the application object.
void SettleHome();

}  // namespace orvix
