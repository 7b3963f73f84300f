#pragma once
// The questions "Export..." asks before a span is exported: from which shown moment, for how
// many seconds, which cameras (the group as shown or one of its cameras) and into which file.
// Opened window-modal without a nested event loop; `accepted` hands the answers on.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

#include "wire/date_time_record.h"

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QSpinBox;

namespace orvix {

struct ExportAnswers {
  DateTimeRecord from{};
  int seconds = 60;
  int camera = -1;  // -1: the group as shown; 0..3: one camera of it
  QString path;
};

class ExportDialog : public QDialog {
 public:
  // cameras: the group's four camera titles, in pane order.
  ExportDialog(QWidget* parent, const ExportAnswers& proposed, int group, const QStringList& cameras,
               std::function<void(const ExportAnswers&)> accepted);

  ExportAnswers Answers() const;

 private:
  QDateTimeEdit* from_ = nullptr;
  QSpinBox* seconds_ = nullptr;
  QComboBox* cameras_ = nullptr;
  QLineEdit* path_ = nullptr;
};

}  // namespace orvix
