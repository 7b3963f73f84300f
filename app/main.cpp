// orvix: the viewer. Brings up the frame and the form, runs the event loop, and ends when the
// frame is closed (the Exit button or the system's close command).

#include <QApplication>
#include <cstdio>

#include "ui/main_frame.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvix"));
  if (QGuiApplication::platformName() == QLatin1String("offscreen") && qEnvironmentVariableIsEmpty("ORVIX_QUIET")) {
    std::fprintf(stderr, "orvix: running without a display (offscreen); nothing will be shown.\n");
  }

  orvix::CMainFrame frame(orvix::COrvixView::Options{});
  frame.CentreOnScreen();
  if (!frame.view().InitialUpdate()) return 1;  // the operator was told the skin is missing
  frame.show();
  return QApplication::exec();
}
