// OrvixView: search by typed time and by the slider, and the date edits' part in it.

#include "ui/date_stepping.h"
#include "ui/form_controls.h"
#include "ui/orvix_view.h"
#include "ui/search_date_check.h"
#include "wire/packed_date_time.h"

namespace orvix {

void OrvixView::FillDateEdits(uint32_t packedDate, uint32_t packedTime) {
  DateTimeRecord recorder{};
  UnpackDateTime(packedDate, packedTime, recorder);
  dateEdits_.Write(session_.clock().ToShownTime(recorder));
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

DateTimeRecord OrvixView::ShownMoment() { return display_.LastFrameTime().value_or(dateEdits_.Read()); }

void OrvixView::SearchTime() {
  // A moment that does not exist (month 13, 31 April) or that the recorder cannot count is
  // refused before anything is sent, with a hint naming the field to correct; the form stays
  // as it was, and playback, if any, goes on.
  const TypedDate typed = dateEdits_.Typed();
  const DateTimeRecord recorder = session_.clock().ToRecorderTime(dateEdits_.Read());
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

void OrvixView::JumpBy(int seconds) {
  if (exiting_ || shutDown_ || !control_.CanJump()) return;
  // As a search: Play, Pause and the search inputs wait for the landing.
  Enable(control::kPlay, false);
  Enable(control::kPause, false);
  DisableSearchInputs();
  uint32_t date = 0, time = 0;
  PackDateTime(session_.clock().ToRecorderTime(ShownMoment()), date, time);
  control_.JumpFrom({date, time}, seconds);
}

void OrvixView::GoToMoment(const DateTimeRecord& shown) {
  if (exiting_ || shutDown_ || !control_.CanGoTo()) return;
  // As a jump: Play, Pause and the search inputs wait for the landing.
  Enable(control::kPlay, false);
  Enable(control::kPause, false);
  DisableSearchInputs();
  uint32_t date = 0, time = 0;
  PackDateTime(session_.clock().ToRecorderTime(shown), date, time);
  control_.GoTo({date, time});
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
  uint32_t date = 0, time = 0;
  PackDateTime(TimeAtSliderPosition(first, last, position), date, time);
  control_.SearchMoment(date, time);
  FillDateEdits(date, time);
}

}  // namespace orvix
