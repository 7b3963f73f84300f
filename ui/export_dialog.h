#pragma once
// The questions "Export..." asks before a span is exported: from which shown moment, for how
// many seconds, which cameras (the group as shown or one of its cameras) and into which file.
// The file's name is typed, or chosen with "Browse..." in the desktop's own save dialog, which
// starts at the name in the box and asks before a file already there is replaced. Opened
// window-modal without a nested event loop; `accepted` hands the answers on.

#include <QDialog>
#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "ui/span_fields.h"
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
  // A file already at `path` may be replaced: the operator agreed to it in the save dialog.
  bool replace = false;
};

// The desktop's save dialog as QFileDialog::getSaveFileName takes it: the path chosen, or ""
// when the operator cancels.
using SaveFileChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& start,
                                              const QString& filter, QFileDialog::Options options)>;

class ExportDialog : public QDialog {
 public:
  // cameras: the group's four camera titles, in pane order.
  ExportDialog(QWidget* parent, const ExportAnswers& proposed, int group, const QStringList& cameras,
               std::function<void(const ExportAnswers&)> accepted);

  ExportAnswers Answers() const;
  // What "Browse..." opens; the desktop's save dialog unless changed.
  void SetSaveFileChooser(SaveFileChooser chooser) { chooseFile_ = std::move(chooser); }

  static constexpr const char* kFileFilter = "MP4 video (*.mp4)";

 private:
  void Browse();

  std::unique_ptr<SpanFields> span_;
  QComboBox* cameras_ = nullptr;
  QLineEdit* path_ = nullptr;
  QString proposedPath_;
  QString replaceAgreed_;  // the name the save dialog asked about last; "" when none
  SaveFileChooser chooseFile_;
};

}  // namespace orvix
