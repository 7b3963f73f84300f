#pragma once
// The questions "Motion search..." asks: the span (from which shown moment, for how long),
// which camera of the group, how sensitive, and which part of the camera to watch (the region
// drawn last on that camera, else all of it; typed as X,Y,W,H in the camera's pixels or with
// a % after each number). Opened window-modal without a nested event loop; `accepted` hands the
// answers on.

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

#include "motion/motion_region.h"
#include "ui/span_fields.h"
#include "wire/date_time_record.h"

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace orvix {

struct MotionAnswers {
  DateTimeRecord from{};
  int seconds = 600;
  int camera = 0;  // 0..3 of the group
  int sensitivity = 5;
  MotionRegion region;  // empty: the whole camera
};

class MotionDialog : public QDialog {
 public:
  // cameras: the group's four camera titles, in pane order.
  MotionDialog(QWidget* parent, const MotionAnswers& proposed, int group, const QStringList& cameras,
               std::function<void(const MotionAnswers&)> accepted);

  // The answers; nothing while the region's text is no region.
  std::optional<MotionAnswers> Answers() const;

  // A region as its text in the dialog ("" for the whole camera).
  static QString RegionText(const MotionRegion& region);

 private:
  std::unique_ptr<SpanFields> span_;
  QComboBox* cameras_ = nullptr;
  QSpinBox* sensitivity_ = nullptr;
  QLineEdit* region_ = nullptr;
};

}  // namespace orvix
