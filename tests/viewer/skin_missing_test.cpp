// Without its skin library the form tells the operator and places nothing.

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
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
  // The set-up does not wait for the operator: the box is open when it returns.
  EXPECT_FALSE(frame.view().InitialUpdate());
  QMessageBox* box = frame.view().setupFailureBox();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  const QStringList lines = box->text().split('\n');
  EXPECT_EQ(lines.value(0), "Failed Load OrvixSkinDll.dll");
  EXPECT_TRUE(lines.value(1).startsWith(emptyFolder.path() + '/')) << "where it looked: " << qPrintable(lines.value(1));
  EXPECT_EQ(frame.view().Control(control::kConnect), nullptr);
}

}  // namespace
}  // namespace orvix
