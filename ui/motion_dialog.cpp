/*
 * Asks for a motion search's span, camera, sensitivity and region, filled from the proposed
 * answers. Answers reads the fields back and gives nothing while the region text does not parse.
 * The OK button follows that result as the text is edited. On acceptance the callback gets the
 * answers, and the dialog deletes itself when closed.
 */
#include "ui/motion_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace orvix {

MotionDialog::MotionDialog(QWidget* parent, const MotionAnswers& proposed, int group, const QStringList& cameras,
                           std::function<void(const MotionAnswers&)> accepted)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Motion search"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* form = new QFormLayout(this);
  span_ = std::make_unique<SpanFields>(*form, this, proposed.from, proposed.seconds);
  cameras_ = new QComboBox(this);
  // The list always has four entries, whose data is the camera's index within the group. An empty
  // or absent title becomes "Camera N" with N = 4 × group + i + 1, so group 2, camera 0 is Camera
  // 9.
  for (int i = 0; i < 4; ++i) {
    const QString title = i < cameras.size() ? cameras[i] : QString();
    cameras_->addItem(title.isEmpty() ? QStringLiteral("Camera %1").arg(4 * group + i + 1) : title, i);
  }
  // The proposed camera serves as the list index, which equals its data because the items were
  // added in order.
  cameras_->setCurrentIndex(proposed.camera);
  form->addRow(QStringLiteral("Camera"), cameras_);
  sensitivity_ = new QSpinBox(this);
  sensitivity_->setRange(1, 10);
  sensitivity_->setValue(proposed.sensitivity);
  sensitivity_->setToolTip(QStringLiteral("1: only clear motion; 10: the slightest"));
  form->addRow(QStringLiteral("Sensitivity"), sensitivity_);
  region_ = new QLineEdit(RegionText(proposed.region), this);
  region_->setPlaceholderText(QStringLiteral("the whole camera"));
  region_->setToolTip(QStringLiteral("X,Y,W,H in the camera's pixels, or with a % after each number"));
  form->addRow(QStringLiteral("Region"), region_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  form->addRow(buttons);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  // A region that is no region cannot be searched: OK waits for one.
  connect(region_, &QLineEdit::textChanged, this, [this, ok] { ok->setEnabled(Answers().has_value()); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The answers are read again on acceptance, and the callback is skipped if the region no longer
  // parses.
  connect(this, &QDialog::accepted, this, [this, accepted] {
    if (const std::optional<MotionAnswers> a = Answers()) accepted(*a);
  });
}

std::optional<MotionAnswers> MotionDialog::Answers() const {
  MotionAnswers a;
  a.from = span_->From();
  a.seconds = span_->Seconds();
  a.camera = cameras_->currentData().toInt();
  a.sensitivity = sensitivity_->value();
  const QString text = region_->text().trimmed();
  // Empty text leaves the region default-constructed.
  if (!text.isEmpty()) {
    const std::optional<MotionRegion> region = ParseMotionRegion(text.toStdString());
    if (!region) return std::nullopt;
    a.region = *region;
  }
  return a;
}

QString MotionDialog::RegionText(const MotionRegion& r) {
  if (r.empty()) return {};
  // Regions given in shares are shown as percentages with up to four significant digits: an x of
  // 0.25 shows as "25%".
  if (r.shares) {
    return QStringLiteral("%1%,%2%,%3%,%4%")
        .arg(r.x * 100, 0, 'g', 4)
        .arg(r.y * 100, 0, 'g', 4)
        .arg(r.width * 100, 0, 'g', 4)
        .arg(r.height * 100, 0, 'g', 4);
  }
  return QStringLiteral("%1,%2,%3,%4").arg(r.x).arg(r.y).arg(r.width).arg(r.height);
}

}  // namespace orvix
