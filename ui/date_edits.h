#pragma once
// The six date edits of search mode (year, month, day, hour, minute, second; ids 1015..1020),
// which always show the shown time: what they hold as typed, the same cut to the 16-bit fields
// of a date-time record, a record written into them, and the field Time Up and Time Down step,
// the one that had the focus last (the year until one has). Window thread only.

#include <QLineEdit>

#include <functional>

#include "ui/form_controls.h"
#include "ui/search_date_check.h"
#include "wire/date_time_record.h"

namespace orvix {

class DateEdits {
 public:
  // `edit` finds an edit by its id (none before the form placed it).
  explicit DateEdits(std::function<QLineEdit*(int id)> edit) : edit_(std::move(edit)) {}

  // The edits as typed; an empty or unreadable edit counts as 0.
  TypedDate Typed() const;
  // The edits cut to their 16-bit fields; the record's other fields stay as the last write
  // left them.
  DateTimeRecord Read();
  void Write(const DateTimeRecord& value);
  // Time Up or Time Down on the focused field, with the wrap of each field.
  void Step(bool up);
  // An edit got the focus; ids other than the six are not theirs and change nothing.
  void Focused(int id);

 private:
  std::function<QLineEdit*(int id)> edit_;
  DateTimeRecord value_{};
  int focused_ = control::kYearEdit;
};

}  // namespace orvix
