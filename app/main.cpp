// orvix: the viewer. Brings up the frame and the form, runs the event loop, and ends when the
// frame is closed (the Exit button or the system's close command).
//
// info.ini lives next to the program; an installed copy, whose folder the operator cannot
// write, is started with --settings FILE naming a file of the operator's own.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

#include "session/diagnostics.h"
#include "ui/main_frame.h"

int main(int argc, char** argv) {
  orvix::OrvixView::Options options;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--settings") == 0 && i + 1 < argc) {
      options.settingsFile = QString::fromLocal8Bit(argv[++i]);
    } else if (std::strcmp(argv[i], "--verbose") == 0) {
      verbose = true;
    } else if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("usage: orvix [--settings FILE] [--verbose]\n"
                  "The recorder viewer. Keeps the recorder's address, port and user ID in info.ini\n"
                  "beside the program, or in FILE (never the password). --verbose writes the\n"
                  "diagnostic log (orvix.* categories) to standard error.\n");
      return 0;
    }
  }
  if (verbose) orvix::EnableVerboseDiagnostics();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvix"));
  if (QGuiApplication::platformName() == QLatin1String("offscreen") && qEnvironmentVariableIsEmpty("ORVIX_QUIET")) {
    std::fprintf(stderr, "orvix: running without a display (offscreen); nothing will be shown.\n");
  }
  if (!options.settingsFile.isEmpty()) QDir().mkpath(QFileInfo(options.settingsFile).absolutePath());

  orvix::MainFrame frame(options);
  frame.CentreOnScreen();
  if (!frame.view().InitialUpdate()) return 1;  // the operator was told the skin is missing
  frame.show();
  return QApplication::exec();
}
