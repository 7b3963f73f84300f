// What the operator is told when the form cannot be set up (no skin pictures) or Exit cannot
// save the settings, and what the form does next.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include "tests/viewer/viewer_fixture.h"
#include "ui/skin_binding.h"

namespace orvix::test {
namespace {

using std::chrono::milliseconds;

QMessageBox* OpenBox(QWidget* parent) {
  for (QMessageBox* box : parent->findChildren<QMessageBox*>()) {
    if (box->isVisible()) return box;
  }
  return nullptr;
}

// A program folder holding the skin library and, as the case says, an img folder.
TEST(ViewerSetUp, MissingSkinPicturesAreReportedWithTheirFolderAndNothingIsPlaced) {
  const struct {
    const char* name;
    bool imgFolder;
    const char* said;
  } cases[] = {{"no img folder", false, "the folder is missing"}, {"an empty img folder", true, "the folder holds no pictures"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::link(SkinBinding::LibraryPath(QCoreApplication::applicationDirPath()),
                            SkinBinding::LibraryPath(folder.path())));
    if (c.imgFolder) {
      ASSERT_TRUE(QDir(folder.path()).mkdir("img"));
    }
    OrvixView::Options options;
    options.programFolder = folder.path();
    MainFrame frame(options);
    EXPECT_FALSE(frame.view().InitialUpdate());
    QMessageBox* box = frame.view().setupFailureBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text().split('\n'), QStringList({"Failed Load skin pictures", folder.filePath("img/"), c.said}));
    EXPECT_EQ(frame.view().Control(control::kConnect), nullptr) << "nothing is placed";
  }
}

// Exit could not write the settings (their path is a folder now): the operator is asked; Cancel
// keeps the form working and a later Exit that can write closes it, Close closes it at once with
// the settings lost.
TEST_F(ViewerTest, ExitThatCannotSaveTheSettingsAsksTheOperator) {
  for (bool stay : {true, false}) {
    SCOPED_TRACE(stay ? "Cancel, then Exit again" : "Close");
    StartViewer();
    const QString path = settingsDir_.filePath("info.ini");
    ASSERT_TRUE(QDir().mkpath(path));
    Click(control::kExit);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (box = OpenBox(&view())) != nullptr; }));
    EXPECT_EQ(box->text().split('\n'),
              QStringList({"Failed Save settings", path, "The address, port and ID were not kept."}));
    PumpFor(milliseconds(100));
    EXPECT_TRUE(frame_->isVisible()) << "the window waits for the operator's answer";
    if (stay) {
      box->button(QMessageBox::Cancel)->click();
      PumpFor(milliseconds(100));
      EXPECT_TRUE(frame_->isVisible());
      EXPECT_FALSE(view().settingsLostOnExit());
      // The form works on, and Exit once the file can be written saves and closes.
      Click(control::kSplit1);
      EXPECT_EQ(view().display().Layout(), 1);
      ASSERT_TRUE(QDir(path).removeRecursively());
      Click(control::kExit);
      EXPECT_TRUE(PumpUntil([&] { return !frame_->isVisible(); }));
      EXPECT_FALSE(view().settingsLostOnExit());
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_TRUE(file.readAll().contains("ip=127.0.0.1"));
      ASSERT_TRUE(file.remove());
    } else {
      box->button(QMessageBox::Close)->click();
      EXPECT_TRUE(PumpUntil([&] { return !frame_->isVisible(); }));
      EXPECT_TRUE(view().settingsLostOnExit());
      EXPECT_FALSE(view().session().connection().HasWorkers());
      ASSERT_TRUE(QDir(path).removeRecursively());
    }
    frame_.reset();
    recorder_.reset();
  }
}

}  // namespace
}  // namespace orvix::test
