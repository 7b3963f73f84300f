// Without its skin library the form tells the operator and places nothing.

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "ui/form_controls.h"
#include "ui/main_frame.h"

namespace orvix {
namespace {

TEST(ViewerSetUp, MissingSkinLibraryIsReportedAndNothingIsPlaced) {
  QTemporaryDir emptyFolder;
  OrvixView::Options options;
  options.programFolder = emptyFolder.path();
  MainFrame frame(options);
  QString shown;
  QTimer::singleShot(100, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->text();
      box->accept();
    }
  });
  EXPECT_FALSE(frame.view().InitialUpdate());
  EXPECT_EQ(shown, "Failed Load OrvixSkinDll.dll");
  EXPECT_EQ(frame.view().Control(control::kConnect), nullptr);
}

}  // namespace
}  // namespace orvix
