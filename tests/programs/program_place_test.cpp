// Where the viewer finds its skin and keeps info.ini: beside itself in the build tree, its
// private folder and the user's configuration folder when installed, FILE when told.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/program_place.h"

namespace orvix {
namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  // Records whether the variable was set and its old value before changing it; a null value unsets
  // it, and the destructor puts back either state. name_ is kept only as a pointer, so the string
  // must outlive the object.
  ScopedEnv(const char* name, const QByteArray* value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
    old_ = qgetenv(name);
    if (value) qputenv(name, *value);
    else qunsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) qputenv(name_, old_);
    else qunsetenv(name_);
  }

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

TEST(ProgramPlace, BuildTreeInstalledAndTold) {
  QTemporaryDir root;
  const QString bin = root.filePath("usr/bin");
  const QString build = root.filePath("build/bin");
  ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(build));
  // This marker file in the build folder is what makes LocateProgram treat it as a build tree; the
  // usr/bin folder has none.
  QFile marker(QDir(build).filePath(kBuildTreeMarker));
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.close();
  const QByteArray config = root.filePath("config").toLocal8Bit();
  // XDG_CONFIG_HOME points into the temporary root, so the installed settings path is known in
  // advance: root/config/orvix/info.ini.
  ScopedEnv xdg("XDG_CONFIG_HOME", &config);

  const ProgramPlace built = LocateProgram(build, {});
  EXPECT_TRUE(built.buildTree);
  EXPECT_EQ(built.programFolder, build);
  EXPECT_EQ(built.settingsFile, QString());  // info.ini beside the program, as always

  const ProgramPlace installed = LocateProgram(bin, {});
  EXPECT_FALSE(installed.buildTree);
  // When installed, the program folder lies under the lib folder beside bin and ends in
  // orvix/skin.
  EXPECT_TRUE(installed.programFolder.startsWith(root.filePath("usr/lib"))) << installed.programFolder.toStdString();
  EXPECT_TRUE(installed.programFolder.endsWith("/orvix/skin")) << installed.programFolder.toStdString();
  EXPECT_EQ(installed.settingsFile, root.filePath("config/orvix/info.ini"));

  // A settings file given by name wins in both layouts.
  for (const QString& folder : {bin, build}) {
    EXPECT_EQ(LocateProgram(folder, "/elsewhere/mine.ini").settingsFile, QStringLiteral("/elsewhere/mine.ini"));
  }
}

TEST(ProgramPlace, UnsetHomeStillGivesTheUsersConfigurationFolder) {
  ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  // Runs after HOME is unset and must leave a non-empty HOME behind, or the settings path would
  // start at the root as /.config.
  SettleHome();
  const QString settings = LocateProgram("/usr/bin", {}).settingsFile;
  EXPECT_FALSE(qEnvironmentVariableIsEmpty("HOME"));
  EXPECT_EQ(settings, QString::fromLocal8Bit(qgetenv("HOME")) + "/.config/orvix/info.ini");
  EXPECT_NE(settings, QStringLiteral("/.config/orvix/info.ini"));
}

}  // namespace
}  // namespace orvix
