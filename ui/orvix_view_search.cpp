// OrvixView: search mode, the date edits, search by typed time and by slider, play and pause.

#include <QLineEdit>

#include "wire/packed_date_time.h"
#include "wire/requests.h"
#include "ui/date_stepping.h"
#include "ui/form_controls.h"
#include "ui/orvix_view.h"
#include "ui/search_date_check.h"

namespace orvix {
namespace {

constexpr int kDateEdits[6] = {control::kYearEdit, control::kMonthEdit, control::kDayEdit,
                               control::kHourEdit, control::kMinuteEdit, control::kSecondEdit};

uint16_t* FieldOf(DateTimeRecord& r, int editId) {
  switch (editId) {
    case control::kYearEdit: return &r.year;
    case control::kMonthEdit: return &r.month;
    case control::kDayEdit: return &r.day;
    case control::kHourEdit: return &r.hour;
    case control::kMinuteEdit: return &r.minute;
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
    default: return DateField::kYear;
  }
}

}  // namespace

TypedDate OrvixView::ReadTypedDate() const {
  TypedDate typed{};
  for (size_t i = 0; i < typed.size(); ++i) {
    auto* edit = qobject_cast<QLineEdit*>(Control(kDateEdits[i]));
    // An empty or unreadable edit counts as 0.
    typed[i] = edit ? edit->text().toUInt() : 0;
  }
  return typed;
}

DateTimeRecord OrvixView::ReadDateEdits() {
  const TypedDate typed = ReadTypedDate();
  // Each value is kept to its 16 bits.
  for (size_t i = 0; i < typed.size(); ++i) *FieldOf(dateEditValue_, kDateEdits[i]) = static_cast<uint16_t>(typed[i]);
  return dateEditValue_;
}

void OrvixView::WriteDateEdits(const DateTimeRecord& value) {
  dateEditValue_ = value;
  for (int id : kDateEdits) {
    if (auto* edit = qobject_cast<QLineEdit*>(Control(id))) edit->setText(QString::number(*FieldOf(dateEditValue_, id)));
  }
}

void OrvixView::FillDateEdits(uint32_t packedDate, uint32_t packedTime) {
  DateTimeRecord recorder{};
  UnpackDateTime(packedDate, packedTime, recorder);
  WriteDateEdits(session_.clock().ToShownTime(recorder));
}

void OrvixView::DateEditChanged() {
  // A changed date or time is no longer the position found: Play waits for the next result.
  Enable(control::kPlay, false);
  Enable(control::kPause, false);
}

void OrvixView::DisableSearchInputs() {
  SetSliderActive(false);
  for (int id : {control::kSearchTime, control::kTimeUp, control::kTimeDown}) Enable(id, false);
}

void OrvixView::StepTime(bool up) {
  DateTimeRecord value = ReadDateEdits();
  StepDateField(value, DateFieldOf(focusedDateEdit_), up);
  WriteDateEdits(value);
}

DateTimeRecord OrvixView::ShownMoment() { return display_.LastFrameTime().value_or(ReadDateEdits()); }

void OrvixView::SearchTime() {
  // A moment that does not exist (month 13, 31 April) or that the recorder cannot count is
  // refused before anything is sent, with a hint naming the field to correct; the form stays
  // as it was, and playback, if any, goes on.
  const TypedDate typed = ReadTypedDate();
  const DateTimeRecord recorder = session_.clock().ToRecorderTime(ReadDateEdits());
  if (const std::optional<DateField> wrong = FieldToCorrect(typed, recorder)) {
    ShowMessageBox(QString::fromLatin1(DateFieldHint(*wrong)));
    return;
  }
  Enable(control::kPlay, false);
  Enable(control::kPause, false);
  DisableSearchInputs();
  uint32_t date = 0, time = 0;
  PackDateTime(recorder, date, time);
  control_.SearchMoment(date, time);
}

void OrvixView::OnSliderReleased(int position) {
  if (exiting_ || shutDown_) return;
  if (IsBusy()) {
    control_.WhenIdle([this, position] { OnSliderReleased(position); });
    return;
  }
  DisableSearchInputs();
  const RecordRange range = session_.dispatcher().LastRecordRange();
  DateTimeRecord first{}, last{};
  UnpackDateTime(range.firstDate, range.firstTime, first);
  UnpackDateTime(range.lastDate, range.lastTime, last);
  // The slider spans the recording in recorder time: the moment needs no conversion to be sent.
  dateEditValue_ = TimeAtSliderPosition(first, last, position);
  uint32_t date = 0, time = 0;
  PackDateTime(dateEditValue_, date, time);
  control_.SearchMoment(date, time);
  FillDateEdits(date, time);
}

}  // namespace orvix
