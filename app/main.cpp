// orvix: the viewer. Brings up the frame and the form, runs the event loop, and ends when the
// frame is closed (the Exit button or the system's close command).
//
// Installed, info.ini lives in the user's configuration folder; run from the build tree,
// beside the program; --settings FILE names another (app/program_place.h).
//
// Exit status: 0 after Exit or the system's close command; 1 when the set-up failed (no skin
// library or no skin pictures) or when the operator closed the window although Exit could not
// save the settings.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>

#include "app/program_place.h"
#include "app/window_icon.h"
#include "cli/command_line.h"
#include "session/diagnostics.h"
#include "ui/main_frame.h"

namespace {

// The platforms that draw nowhere: a window or a box there is never seen.
bool ShowsWindows() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// The viewer's command line. One row per option; main() reads them after parsing.
orvix::cli::ProgramInfo ViewerProgram() {
  orvix::cli::ProgramInfo p;
  p.name = "orvix";
  p.usage = "[options]";
  p.about = "The recorder viewer: logs in to a networked video recorder, shows its live video and\n"
            "plays back its recording.";
  p.options = {
      {"--settings", "FILE", "keep the recorder's address, port and user ID in FILE"},
      {"--verbose", "", "write the diagnostic log (orvix.* categories) to standard error"},
      {"--reconnect", "", "try a link lost without the operator asking again (as reconnect=1 in info.ini)"},
      {"--snapshot-dir", "DIR", "save snapshots (Ctrl+S, Ctrl+Shift+S) in DIR; else the \"snapshots\"\n"
                                "key of info.ini, else the pictures folder's Orvix"},
  };
  // The window toolkit's own options, read by it after ours.
  p.toolkitOptions = {"-platform", "-display", "-geometry", "-style", "-stylesheet", "-qwindowgeometry"};
  p.notes =
      "Settings: the recorder's address, port and user ID (never the password) are kept in\n"
      "info.ini in the user's configuration folder, $XDG_CONFIG_HOME/orvix/info.ini\n"
      "(~/.config/orvix/info.ini when XDG_CONFIG_HOME is not set), or in FILE given with\n"
      "--settings. Run from its build folder, the program keeps info.ini beside itself.\n"
      "Exit status: 0 after Exit, 1 when the program could not start or could not keep its\n"
      "settings, 2 on a usage error.";
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  orvix::cli::CommandLine line(ViewerProgram());
  if (line.Parse(argc, argv) != orvix::cli::CommandLine::Outcome::kRun) return line.Finish();
  const bool verbose = line.Has("--verbose");
  if (verbose) orvix::EnableVerboseDiagnostics();
  orvix::SettleHome();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvix"));
  // The desktop matches the window to orvix.desktop and shows its icon; the window carries
  // the same icon where the desktop does not look it up.
  QGuiApplication::setDesktopFileName(QStringLiteral("orvix"));
  QApplication::setWindowIcon(orvix::ViewerIcon());

  const orvix::ProgramPlace place =
      orvix::LocateProgram(QCoreApplication::applicationDirPath(), QString::fromLocal8Bit(line.Value("--settings")));
  orvix::OrvixView::Options options;
  if (!place.buildTree) options.programFolder = place.programFolder;
  options.settingsFile = place.settingsFile;
  options.reconnect = line.Has("--reconnect");
  options.snapshotFolder = QString::fromLocal8Bit(line.Value("--snapshot-dir"));
  if (!ShowsWindows() && qEnvironmentVariableIsEmpty("ORVIX_QUIET")) {
    std::fprintf(stderr, "orvix: running without a display (offscreen); nothing will be shown.\n");
  }
  if (!options.settingsFile.isEmpty()) QDir().mkpath(QFileInfo(options.settingsFile).absolutePath());

  orvix::MainFrame frame(options);
  frame.CentreOnScreen();
  if (!frame.view().InitialUpdate()) {
    // The operator has been told on standard error and in a message box; the program ends when
    // the box is closed, or at once where nothing is shown and no one could close it.
    QMessageBox* box = frame.view().setupFailureBox();
    if (box != nullptr && ShowsWindows()) {
      QObject::connect(box, &QDialog::finished, [] { QCoreApplication::exit(1); });
      QApplication::exec();
    }
    return 1;
  }
  frame.show();
  const int status = QApplication::exec();
  // The operator chose to close although Exit could not save the settings.
  return status == 0 && frame.view().settingsLostOnExit() ? 1 : status;
}
