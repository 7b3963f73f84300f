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

void PackSearchPosition(ViewState& state, const DateTimeRecord& r) {
  state.searchPositionDate = PackDate(r.year, r.month, r.day);
  state.searchPositionTime = PackTime(r.hour, r.minute, r.second);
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

void OrvixView::Search() {
  WatchVideo(false);
  if (state_.streamMode.load() != kStreamLive) {
    ApplySearchModeControls();
    return;
  }
  Send(BuildEmptyRequest(REQ_LIVE_STOP));
  // The live stream's last pictures arrive during the pause. A live message already begun on
  // the stream still arrives whole and is taken as it comes; forgetting it here would read its
  // tail as a header and lose the link.
  AfterPause(options_.searchPause, [this] {
    display_.Reset(true);
    session_.audio().Reset();
    ApplySearchModeControls();
  });
}

void OrvixView::StepTime(bool up) {
  DateTimeRecord value = ReadDateEdits();
  StepDateField(value, DateFieldOf(focusedDateEdit_), up);
  WriteDateEdits(value);
}

void OrvixView::SearchTime() {
  // A moment that does not exist (month 13, 31 April) or that the recorder cannot count is
  // refused before anything is sent, with a hint naming the field to correct; the form stays
  // as it was, and playback, if any, goes on.
  const TypedDate typed = ReadTypedDate();
  const DateTimeRecord recorder = session_.clock().ToRecorderTime(ReadDateEdits());
  if (const std::optional<DateField> wrong = FieldToCorrect(typed, recorder)) {
    operations_.ShowMessageBox(DateFieldHint(*wrong));
    return;
  }
  WatchVideo(false);
  Send(BuildEmptyRequest(REQ_PLAY_STOP));
  Enable(control::kPlay, false);
  Enable(control::kPause, false);
  DisableSearchInputs();
  connection_.StartProgress();
  PackSearchPosition(state_, recorder);
  Send(BuildSearchTimeRequest(state_.searchPositionDate.load(), state_.searchPositionTime.load()));
}

void OrvixView::OnSliderReleased(int position) {
  if (exiting_ || shutDown_) return;
  if (IsBusy()) {
    Defer([this, position] { OnSliderReleased(position); });
    return;
  }
  WatchVideo(false);
  Send(BuildEmptyRequest(REQ_PLAY_STOP));
  DisableSearchInputs();
  const RecordRange range = session_.dispatcher().LastRecordRange();
  DateTimeRecord first{}, last{};
  UnpackDateTime(range.firstDate, range.firstTime, first);
  UnpackDateTime(range.lastDate, range.lastTime, last);
  dateEditValue_ = TimeAtSliderPosition(first, last, position);
  connection_.StartProgress();
  PackSearchPosition(state_, dateEditValue_);
  Send(BuildSearchTimeRequest(state_.searchPositionDate.load(), state_.searchPositionTime.load()));
  FillDateEdits(state_.searchPositionDate.load(), state_.searchPositionTime.load());
}

void OrvixView::Play() {
  ApplySearchModeControls();
  ShowRightStateLabel(QStringLiteral("PLAY"), true);
  EnableChannelButtons(state_.channelCount.load());
  state_.playbackRunning = true;
  state_.streamMode = kStreamSearch;
  if (state_.searchPositionReady.load()) {
    Send(BuildPlayStartRequest(session_.dispatcher().LastSearchResult(),
                               static_cast<int>(state_.channelGroup.load())));
  } else {
    Send(BuildGoAheadAck());
  }
  state_.searchPositionReady = false;
  Enable(control::kPlay, false);
  WatchVideo(true);
}

void OrvixView::Pause() {
  ShowLeftStateLabel(QStringLiteral("PAUSE"), true);
  ShowRightStateLabel(QStringLiteral("PLAY"), false);
  state_.playbackRunning = false;
  WatchVideo(false);
  LockChannelGroup(state_.channelGroup.load());
  Enable(control::kPlay, true);
}

}  // namespace orvix
