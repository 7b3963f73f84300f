#pragma once
// The events a motion search found, as a list beside the form: each with its peak picture
// (the region outlined), its start and end in shown time and the share of the region that
// moved. Choosing one (a click, Enter) hands its place in the list on; the form then shows its
// start, paused. It stays open while the operator works and is made again by the next search.

#include <QDialog>
#include <functional>
#include <vector>

#include "motion/motion_search.h"

class QLabel;
class QListWidget;

namespace orvix {

class MotionResultsDialog : public QDialog {
 public:
  MotionResultsDialog(QWidget* parent, const QString& what, const std::vector<MotionSearch::Found>& events,
                      std::function<void(int)> chosen);

  // The event shown as chosen (N and Shift+N move it); -1 for none.
  void MarkChosen(int index);
  QListWidget* list() const { return list_; }

  // "HH:MM:SS.m - HH:MM:SS.m  12.3%" for an event.
  static QString EventText(const MotionEvent& event);

 private:
  QListWidget* list_ = nullptr;
};

}  // namespace orvix
