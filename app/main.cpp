// orvix: the viewer. Brings up the frame and the form, runs the event loop, and ends when the
// frame is closed (the Exit button or the system's close command).
//
// info.ini lives next to the program; an installed copy, whose folder the operator cannot
// write, is started with --settings FILE naming a file of the operator's own.
//
// Exit status: 0 after Exit or the system's close command; 1 when the set-up failed (no skin
// library or no skin pictures) or when the operator closed the window although Exit could not
// save the settings.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>
#include <cstring>

#include "session/diagnostics.h"
#include "ui/main_frame.h"

namespace {

// The platforms that draw nowhere: a window or a box there is never seen.
bool ShowsWindows() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

int main(int argc, char** argv) {
  orvix::OrvixView::Options options;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--settings") == 0 && i + 1 < argc) {
      options.settingsFile = QString::fromLocal8Bit(argv[++i]);
    } else if (std::strcmp(argv[i], "--snapshot-dir") == 0 && i + 1 < argc) {
      options.snapshotFolder = QString::fromLocal8Bit(argv[++i]);
    } else if (std::strcmp(argv[i], "--verbose") == 0) {
      verbose = true;
    } else if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("usage: orvix [--settings FILE] [--snapshot-dir DIR] [--verbose]\n"
                  "The recorder viewer. Keeps the recorder's address, port and user ID in info.ini\n"
                  "beside the program, or in FILE (never the password). Snapshots (Ctrl+S,\n"
                  "Ctrl+Shift+S) go to DIR, else to the \"snapshots\" key of info.ini, else to the\n"
                  "pictures folder's Orvix. --verbose writes the diagnostic log (orvix.* categories)\n"
                  "to standard error.\n");
      return 0;
    }
  }
  if (verbose) orvix::EnableVerboseDiagnostics();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvix"));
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
