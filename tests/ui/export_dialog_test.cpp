// The export dialog's "Browse...": the save dialog it opens starts at the name in the box, in
// the proposed folder (made for it), offers MP4 files and asks before a file is replaced; what
// the operator chooses lands in the box as it was chosen, and only a file the save dialog
// asked about may be replaced.

#include "ui/export_dialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <vector>

namespace orvix {
namespace {

struct SaveDialogCall {
  QWidget* parent = nullptr;
  QString start;
  QString filter;
  QFileDialog::Options options;
};

class ExportDialogBrowse : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    proposed_.path = dir_.filePath("Movies/Orvix/orvix-export-20260110-120000.mp4");
    dialog_ = new ExportDialog(nullptr, proposed_, 0, {"Entrance", "", "", ""},
                               [this](const ExportAnswers& a) { accepted_ = a; });
    dialog_->SetSaveFileChooser([this](QWidget* parent, const QString&, const QString& start, const QString& filter,
                                       QFileDialog::Options options) {
      calls_.push_back({parent, start, filter, options});
      return answer_;
    });
  }
  void TearDown() override { delete dialog_.data(); }

  // Clicks "Browse..." with `answer` as the operator's choice ("" to cancel).
  void Browse(const QString& answer) {
    answer_ = answer;
    QPushButton* browse = nullptr;
    for (QPushButton* b : dialog_->findChildren<QPushButton*>()) browse = b->text() == "Browse..." ? b : browse;
    ASSERT_NE(browse, nullptr);
    QTest::mouseClick(browse, Qt::LeftButton);
  }
  QLineEdit* NameBox() const { return dialog_->findChild<QLineEdit*>(); }

  QTemporaryDir dir_;
  ExportAnswers proposed_;
  QPointer<ExportDialog> dialog_;  // OK closes it, and it deletes itself later
  QString answer_;
  std::vector<SaveDialogCall> calls_;
  std::optional<ExportAnswers> accepted_;
};

TEST_F(ExportDialogBrowse, OpensAtTheProposedNameWithTheMp4FilterAndTakesTheChoice) {
  Browse(dir_.filePath("door"));
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].parent, dialog_);
  EXPECT_EQ(calls_[0].start, proposed_.path);
  EXPECT_TRUE(QDir(dir_.filePath("Movies/Orvix")).exists()) << "the save dialog opens in the proposed folder";
  EXPECT_TRUE(calls_[0].filter.contains("*.mp4")) << calls_[0].filter.toStdString();
  EXPECT_FALSE(calls_[0].options.testFlag(QFileDialog::DontConfirmOverwrite)) << "a file is replaced only when confirmed";
  // Taken as chosen, as a typed name is: no suffix is added.
  EXPECT_EQ(NameBox()->text(), dir_.filePath("door"));
  EXPECT_FALSE(dialog_->Answers().replace) << "no file was there";

  // Cancelled: the box keeps the name; the next Browse starts from it.
  Browse({});
  EXPECT_EQ(NameBox()->text(), dir_.filePath("door"));
  Browse({});
  ASSERT_EQ(calls_.size(), 3u);
  EXPECT_EQ(calls_[2].start, dir_.filePath("door"));

  dialog_->accept();
  ASSERT_TRUE(accepted_);
  EXPECT_EQ(accepted_->path, dir_.filePath("door"));
}

TEST_F(ExportDialogBrowse, OnlyTheFileTheSaveDialogAskedAboutMayBeReplaced) {
  const QString existing = dir_.filePath("yard.mp4");
  QFile file(existing);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  NameBox()->setText(existing);  // typed: never replaced
  EXPECT_FALSE(dialog_->Answers().replace);

  Browse(existing);
  EXPECT_EQ(NameBox()->text(), existing);
  EXPECT_TRUE(dialog_->Answers().replace);

  NameBox()->setText(dir_.filePath("other.mp4"));  // typed over the choice
  EXPECT_FALSE(dialog_->Answers().replace);
  NameBox()->setText(existing);  // and typed back: the save dialog's answer stands for that name
  EXPECT_TRUE(dialog_->Answers().replace);

  Browse(dir_.filePath("new.mp4"));  // a new file: nothing to replace
  EXPECT_FALSE(dialog_->Answers().replace);
}

}  // namespace
}  // namespace orvix
