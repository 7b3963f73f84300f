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
namespace {

QDateTime ToDateTime(const DateTimeRecord& r) {
  return QDateTime(QDate(r.year, r.month, r.day), QTime(r.hour, r.minute, r.second), Qt::UTC);
}

}  // namespace

ExportDialog::ExportDialog(QWidget* parent, const ExportAnswers& proposed, int group, const QStringList& cameras,
                           std::function<void(const ExportAnswers&)> accepted)
    : QDialog(parent),
      proposedPath_(proposed.path),
      chooseFile_([](QWidget* owner, const QString& caption, const QString& start, const QString& filter,
                     QFileDialog::Options options) {
        return QFileDialog::getSaveFileName(owner, caption, start, filter, nullptr, options);
      }) {
  setWindowTitle(QStringLiteral("Export"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* form = new QFormLayout(this);
  from_ = new QDateTimeEdit(ToDateTime(proposed.from), this);
  from_->setTimeSpec(Qt::UTC);  // the shown time as it stands, no zone of this machine
  from_->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  form->addRow(QStringLiteral("From"), from_);
  seconds_ = new QSpinBox(this);
  seconds_->setRange(1, 24 * 3600);
  seconds_->setValue(proposed.seconds);
  seconds_->setSuffix(QStringLiteral(" s"));
  form->addRow(QStringLiteral("Length"), seconds_);
  cameras_ = new QComboBox(this);
  cameras_->addItem(QStringLiteral("Group %1 as shown").arg(group + 1), -1);
  for (int i = 0; i < cameras.size(); ++i) {
    cameras_->addItem(cameras[i].isEmpty() ? QStringLiteral("Camera %1").arg(4 * group + i + 1) : cameras[i], i);
  }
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
  const QDateTime t = from_->dateTime().toUTC();
  a.from.year = static_cast<uint16_t>(t.date().year());
  a.from.month = static_cast<uint16_t>(t.date().month());
  a.from.day = static_cast<uint16_t>(t.date().day());
  a.from.hour = static_cast<uint16_t>(t.time().hour());
  a.from.minute = static_cast<uint16_t>(t.time().minute());
  a.from.second = static_cast<uint16_t>(t.time().second());
  a.seconds = seconds_->value();
  a.camera = cameras_->currentData().toInt();
  a.path = path_->text();
  a.replace = !replaceAgreed_.isEmpty() && a.path == replaceAgreed_;
  return a;
}

void ExportDialog::Browse() {
  const QString start = path_->text().isEmpty() ? proposedPath_ : path_->text();
  // The proposed folder is made by the export anyway; made now, the save dialog opens in it.
  const QString folder = QFileInfo(start).absolutePath();
  if (folder == QFileInfo(proposedPath_).absolutePath() && !QDir().mkpath(folder)) {
    qCWarning(lcUi) << "export: the folder" << folder << "cannot be made; the save dialog starts elsewhere";
  }
  // Default options: the save dialog asks before a file already there is replaced.
  const QString chosen =
      chooseFile_(this, QStringLiteral("Export to"), start, QString::fromLatin1(kFileFilter), QFileDialog::Options());
  if (chosen.isEmpty()) return;  // cancelled: the name stays as it was
  path_->setText(chosen);
  replaceAgreed_ = QFileInfo::exists(chosen) ? chosen : QString();
}

}  // namespace orvix
