/*
 * Moves values between the six date-time line edits and a held DateTimeRecord, and steps the field
 * whose edit last had focus. kEdits fixes the field order from year to second, which Typed and
 * Read use to match TypedDate positions. FieldOf and DateFieldOf map each edit id to its record
 * field and its step field. Step reads the edits, steps one field, then writes all six back.
 */
#include "ui/date_edits.h"

#include "ui/date_stepping.h"
#include "ui/form_controls.h"

namespace orvix {
namespace {

// The order is year to second, matching the TypedDate indexes.
constexpr int kEdits[6] = {control::kYearEdit, control::kMonthEdit,  control::kDayEdit,
                           control::kHourEdit, control::kMinuteEdit, control::kSecondEdit};

uint16_t* FieldOf(DateTimeRecord& r, int editId) {
  switch (editId) {
    case control::kYearEdit: return &r.year;
    case control::kMonthEdit: return &r.month;
    case control::kDayEdit: return &r.day;
    case control::kHourEdit: return &r.hour;
    case control::kMinuteEdit: return &r.minute;
    // Any id other than the first five maps to the second.
    default: return &r.second;
  }
}

DateField DateFieldOf(int editId) {
  switch (editId) {
    case control::kMonthEdit: return DateField::kMonth;
    case control::kDayEdit: return DateField::kDay;
    case control::kHourEdit: return DateField::kHour;
    case control::kMinuteEdit: return DateField::kMinute;
    case control::kSecondEdit: return DateField::kSecond;
    // Any unlisted id maps to the year.
    default: return DateField::kYear;
  }
}

}  // namespace

TypedDate DateEdits::Typed() const {
  TypedDate typed{};
  for (size_t i = 0; i < typed.size(); ++i) {
    const QLineEdit* edit = edit_(kEdits[i]);
    // toUInt gives 0 for empty or non-numeric text, as it does for a missing edit.
    typed[i] = edit ? edit->text().toUInt() : 0;
  }
  return typed;
}

DateTimeRecord DateEdits::Read() {
  const TypedDate typed = Typed();
  // The cast keeps the low 16 bits, so a typed 70000 is stored as 4464.
  for (size_t i = 0; i < typed.size(); ++i) *FieldOf(value_, kEdits[i]) = static_cast<uint16_t>(typed[i]);
  return value_;
}

void DateEdits::Write(const DateTimeRecord& value) {
  value_ = value;
  for (int id : kEdits) {
    if (QLineEdit* edit = edit_(id)) edit->setText(QString::number(*FieldOf(value_, id)));
  }
}

void DateEdits::Step(bool up) {
  DateTimeRecord value = Read();
  StepDateField(value, DateFieldOf(focused_), up);
  Write(value);
}

void DateEdits::Focused(int id) {
  // The range test relies on the six ids being consecutive from year to second.
  if (id >= control::kYearEdit && id <= control::kSecondEdit) focused_ = id;
}

}  // namespace orvix
