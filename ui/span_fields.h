#pragma once
// The two questions every span of the recording is asked with ("Export...", "Motion
// search..."): its first shown moment and its length, as rows of the asking dialog's form.

#include <QFormLayout>

#include "wire/date_time_record.h"

class QDateTimeEdit;
class QSpinBox;

namespace orvix {

class SpanFields {
 public:
  // Adds the rows "From" and "Length" (in seconds, up to a day) to `form`.
  SpanFields(QFormLayout& form, QWidget* parent, const DateTimeRecord& from, int seconds);

  DateTimeRecord From() const;  // shown time, whole seconds
  int Seconds() const;
  QDateTimeEdit* fromEdit() const { return from_; }
  QSpinBox* lengthBox() const { return seconds_; }

 private:
  QDateTimeEdit* from_ = nullptr;
  QSpinBox* seconds_ = nullptr;
};

}  // namespace orvix
