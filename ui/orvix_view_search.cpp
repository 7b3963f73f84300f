// COrvixView: search mode, the date edits, search by typed time and by slider, play and pause.

#include <QLineEdit>
#include <QThread>

#include "link/packed_date_time.h"
#include "link/requests.h"
#include "ui/date_stepping.h"
#include "ui/form_controls.h"
#include "ui/orvix_view.h"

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

void PackSearchPosition(LinkState& state, const DateTimeRecord& r) {
  state.searchPositionDate = PackDate(r.year, r.month, r.day);
  state.searchPositionTime = PackTime(r.hour, r.minute, r.second);
}

}  // namespace

DateTimeRecord COrvixView::ReadDateEdits() {
  for (int id : kDateEdits) {
    auto* edit = qobject_cast<QLineEdit*>(Control(id));
    // An empty or unreadable edit counts as 0; the value is kept to its 16 bits.
    const uint32_t value = edit ? edit->text().toUInt() : 0;
    *FieldOf(dateEditValue_, id) = static_cast<uint16_t>(value);
  }
  return dateEditValue_;
}

void COrvixView::WriteDateEdits(const DateTimeRecord& value) {
  dateEditValue_ = value;
  for (int id : kDateEdits) {
    if (auto* edit = qobject_cast<QLineEdit*>(Control(id))) edit->setText(QString::number(*FieldOf(dateEditValue_, id)));
  }
}

void COrvixView::FillDateEdits(uint32_t packedDate, uint32_t packedTime) {
  DateTimeRecord recorder{};
  UnpackDateTime(packedDate, packedTime, recorder);
  WriteDateEdits(connection_.clock().ToShownTime(recorder));
}

void COrvixView::DateEditChanged() {
  // A changed date or time is no longer the position found: Play waits for the next result.
  Enable(control::kPlay, false);
  Enable(control::kPause, false);
}

void COrvixView::DisableSearchInputs() {
  SetSliderActive(false);
  for (int id : {control::kSearchTime, control::kTimeUp, control::kTimeDown}) Enable(id, false);
}

void COrvixView::Search() {
  if (state_.streamMode.load() == kStreamLive) {
    Send(BuildEmptyRequest(REQ_LIVE_STOP));
    QThread::msleep(static_cast<unsigned long>(options_.searchPause.count()));
    // A live message already begun on the stream still arrives whole and is taken as it
    // comes; forgetting it here would read its tail as a header and lose the link.
    display_.Reset(true);
    audio_.Reset();
  }
  ApplySearchModeControls();
}

void COrvixView::StepTime(bool up) {
  DateTimeRecord value = ReadDateEdits();
  StepDateField(value, DateFieldOf(focusedDateEdit_), up);
  WriteDateEdits(value);
}

void COrvixView::SearchTime() {
  Send(BuildEmptyRequest(REQ_PLAY_STOP));
  Enable(control::kPlay, false);
  Enable(control::kPause, false);
  DisableSearchInputs();
  connection_.StartProgress();
  const DateTimeRecord recorder = connection_.clock().ToRecorderTime(ReadDateEdits());
  PackSearchPosition(state_, recorder);
  Send(BuildSearchTimeRequest(state_.searchPositionDate.load(), state_.searchPositionTime.load()));
}

void COrvixView::OnSliderReleased(int position) {
  Send(BuildEmptyRequest(REQ_PLAY_STOP));
  DisableSearchInputs();
  const RecordRange range = connection_.dispatcher().LastRecordRange();
  DateTimeRecord first{}, last{};
  UnpackDateTime(range.firstDate, range.firstTime, first);
  UnpackDateTime(range.lastDate, range.lastTime, last);
  dateEditValue_ = TimeAtSliderPosition(first, last, position);
  connection_.StartProgress();
  PackSearchPosition(state_, dateEditValue_);
  Send(BuildSearchTimeRequest(state_.searchPositionDate.load(), state_.searchPositionTime.load()));
  FillDateEdits(state_.searchPositionDate.load(), state_.searchPositionTime.load());
}

void COrvixView::Play() {
  ApplySearchModeControls();
  ShowRightStateLabel(QStringLiteral("PLAY"), true);
  EnableChannelButtons(state_.channelCount.load());
  state_.playbackRunning = 1;
  state_.streamMode = kStreamSearch;
  if (state_.searchPositionReady.load() == 1) {
    Send(BuildPlayStartRequest(connection_.dispatcher().LastSearchResult(),
                               static_cast<int>(state_.channelGroup.load())));
  } else {
    Send(BuildGoAheadAck());
  }
  state_.searchPositionReady = 0;
  Enable(control::kPlay, false);
}

void COrvixView::Pause() {
  ShowLeftStateLabel(QStringLiteral("PAUSE"), true);
  ShowRightStateLabel(QStringLiteral("PLAY"), false);
  state_.playbackRunning = 0;
  LockChannelGroup(state_.channelGroup.load());
  Enable(control::kPlay, true);
}

}  // namespace orvix
