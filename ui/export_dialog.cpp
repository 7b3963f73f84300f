/*
 * Builds the export dialog's fields from the proposed answers and reads them back when OK is
 * pressed. The constructor fills the span fields, the camera list and the file box, and connects
 * OK so that Answers() goes to the `accepted` callback. Browse() changes only the file box and the
 * record of which name the save dialog asked to replace, and Answers() turns that record into the
 * replace flag.
 */
#include "ui/export_dialog.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "ui/ui_log.h"

namespace orvix {

ExportDialog::ExportDialog(QWidget* parent, const ExportAnswers& proposed, int group, const QStringList& cameras,
                           std::function<void(const ExportAnswers&)> accepted)
    : QDialog(parent),
      proposedPath_(proposed.path),
      chooseFile_([](QWidget* owner, const QString& caption, const QString& start, const QString& filter,
                     QFileDialog::Options options) {
        return QFileDialog::getSaveFileName(owner, caption, start, filter, nullptr, options);
      }) {
  setWindowTitle(QStringLiteral("Export"));
  // The dialog is deleted once it closes, so the answers leave it only through `accepted`.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* form = new QFormLayout(this);
  span_ = std::make_unique<SpanFields>(*form, this, proposed.from, proposed.seconds);
  cameras_ = new QComboBox(this);
  // Each row's data is the camera value of ExportAnswers: -1 for the whole group, then 0..3 for
  // its panes.
  cameras_->addItem(QStringLiteral("Group %1 as shown").arg(group + 1), -1);
  for (int i = 0; i < cameras.size(); ++i) {
    // An untitled camera gets its number across all groups. For example, group index 2 and pane 1
    // give 4*2+1+1, which is "Camera 10".
    cameras_->addItem(cameras[i].isEmpty() ? QStringLiteral("Camera %1").arg(4 * group + i + 1) : cameras[i], i);
  }
  // A camera of -1 selects row 0, the group; cameras 0..3 select rows 1..4.
  cameras_->setCurrentIndex(proposed.camera + 1);
  form->addRow(QStringLiteral("Cameras"), cameras_);
  auto* file = new QHBoxLayout;
  path_ = new QLineEdit(proposed.path, this);
  path_->setMinimumWidth(360);
  file->addWidget(path_);
  auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
  browse->setAutoDefault(false);  // Enter in the name box still means OK
  file->addWidget(browse);
  form->addRow(QStringLiteral("File"), file);
  connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(this, &QDialog::accepted, this, [this, accepted] { accepted(Answers()); });
}

ExportAnswers ExportDialog::Answers() const {
  ExportAnswers a;
  a.from = span_->From();
  a.seconds = span_->Seconds();
  a.camera = cameras_->currentData().toInt();
  a.path = path_->text();
  // Replacing is allowed only while the box holds exactly the name the save dialog asked about.
  // Editing the box to any other name after Browse turns it off.
  a.replace = !replaceAgreed_.isEmpty() && a.path == replaceAgreed_;
  return a;
}

void ExportDialog::Browse() {
  const QString start = path_->text().isEmpty() ? proposedPath_ : path_->text();
  // The proposed folder is made by the export anyway; made now, the save dialog opens in it.
  const QString folder = QFileInfo(start).absolutePath();
  // Only the proposed folder is created; a folder the operator typed or browsed to is left as it
  // is.
  if (folder == QFileInfo(proposedPath_).absolutePath() && !QDir().mkpath(folder)) {
    qCWarning(lcUi) << "export: the folder" << folder << "cannot be made; the save dialog starts elsewhere";
  }
  // Default options: the save dialog asks before a file already there is replaced.
  const QString chosen =
      chooseFile_(this, QStringLiteral("Export to"), start, QString::fromLatin1(kFileFilter), QFileDialog::Options());
  if (chosen.isEmpty()) return;  // cancelled: the name stays as it was
  path_->setText(chosen);
  // The save dialog asks about replacing only when the chosen file already exists. For a new name,
  // any earlier agreement is dropped.
  replaceAgreed_ = QFileInfo::exists(chosen) ? chosen : QString();
}

}  // namespace orvix
