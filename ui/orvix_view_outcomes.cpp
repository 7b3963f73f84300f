// OrvixView: what the recorder control tells, mapped to the form: the status text, the
// enabled states and labels of each mode, the date edits, the recorded times, the progress
// dots, and the boxes. The boxes are opened on the window thread and never waited for: the link
// goes on reading and the pictures go on while one is open.

#include <cstdio>

#include "ui/form_controls.h"
#include "ui/orvix_view.h"
#include "ui/status_texts.h"
#include "ui/ui_log.h"
#include "wire/error_codes.h"
#include "wire/packed_date_time.h"

namespace orvix {
namespace {

// A recorded start or end time as its label shows it, line break and all.
QString RecordedTimeText(const DateTimeRecord& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d \r\n", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return QString::fromLatin1(text);
}

// The progress dots after `tick` ticks: one group more per tick, a new row after 13 groups.
QString ProgressDots(int tick) {
  constexpr int kGroupsPerRow = 13;
  const int groups = (tick - 1) % kGroupsPerRow + 1;
  return QStringLiteral(" . ").repeated(groups);
}

}  // namespace

void OrvixView::OnOutcome(const ControlOutcome& outcome) {
  std::visit(
      Overloaded{
          [this](const outcome::Status& s) { SetStatusText(QString::fromStdString(status::Text(s))); },
          [this](const outcome::ConnectStarted&) { ShowRecordedTimeLabels(); },
          [this](const outcome::ConnectRefused& r) { ShowMessageBox(QString::fromLatin1(status::Hint(r.problem))); },
          [this](const outcome::LiveModeEntered&) { ApplyLiveModeControls(); },
          [this](const outcome::SearchModeEntered& e) {
            if (e.fromLive) display_.Reset(true);
            ApplySearchModeControls();
          },
          [this](const outcome::PlaybackStarted&) {
            ApplySearchModeControls();
            ShowRightStateLabel(QStringLiteral("PLAY"), true);
            EnableChannelButtons(control_.channelCount());
            Enable(control::kPlay, false);
          },
          [this](const outcome::PlaybackPaused&) {
            ShowLeftStateLabel(QStringLiteral("PAUSE"), true);
            ShowRightStateLabel(QStringLiteral("PLAY"), false);
            LockChannelGroup(control_.channelGroup());
            Enable(control::kPlay, true);
          },
          [this](const outcome::LinkUp&) { Enable(control::kConnect, false); },
          [this](const outcome::LinkDown&) {
            CloseMessageBoxes();
            Enable(control::kConnect, true);
          },
          [this](const outcome::DisplayCleared&) { display_.Reset(true); },
          [this](const outcome::LoginRefused& r) {
            if (r.errorCode) ShowMessageBox(QString::fromLatin1(ErrorCodeText(*r.errorCode)));
          },
          [this](const outcome::RecorderError& e) { ShowMessageBox(QString::fromLatin1(ErrorCodeText(e.code))); },
          [this](const outcome::SearchRefused&) {
            // Nothing was found to play: Play and Pause stay off, the search inputs come back.
            SetSliderActive(true);
            for (int id : {control::kTimeUp, control::kTimeDown, control::kSearchTime}) Enable(id, true);
          },
          [this](const outcome::SearchFound& f) {
            FillDateEdits(f.found.date, f.found.time);
            SetSliderActive(true);
            for (int id : {control::kPlay, control::kPause, control::kTimeUp, control::kTimeDown, control::kSearchTime}) {
              Enable(id, true);
            }
          },
          [this](const outcome::RecordRangeKnown& r) {
            if (r.seedsSearchPosition) FillDateEdits(r.range.firstDate, r.range.firstTime);
            ShowRecordRange(r.range);
          },
          [this](const outcome::Device& d) { EnableChannelButtons(d.channelCount); },
          [this](const outcome::PicturesDue& p) { stayUp_.WatchVideo(p.due); },
          [this](const outcome::SearchProgress& p) {
            EnableChannelButtons(0);
            SetStatusText(QString::fromLatin1(status::kPleaseWait));
            DrawProgress(p.tick);
          },
          [this](const outcome::SearchProgressStopped&) { EraseProgress(); },
          [this](const outcome::SpeedChanged& c) {
            display_.SetSpeedMark(QString::fromStdString(status::SpeedText(c.eighths, c.reverse)));
          },
          [](const auto&) {},
      },
      outcome);
}

void OrvixView::SetStatusText(const QString& text) {
  if (statusText_) statusText_->setText(text);
}

void OrvixView::ShowRecordRange(const RecordRange& range) {
  DateTimeRecord first{}, last{};
  UnpackDateTime(range.firstDate, range.firstTime, first);
  UnpackDateTime(range.lastDate, range.lastTime, last);
  if (auto* label = qobject_cast<QLabel*>(Control(control::kRecordedStartText))) {
    label->setText(RecordedTimeText(session_.clock().ToShownTime(first)));
  }
  if (auto* label = qobject_cast<QLabel*>(Control(control::kRecordedEndText))) {
    label->setText(RecordedTimeText(session_.clock().ToShownTime(last)));
  }
}

void OrvixView::DrawProgress(int tick) {
  progressDots_ = ProgressDots(tick);
  update(areas_[skin::kProgress]);
}

void OrvixView::EraseProgress() {
  progressDots_.clear();
  update(areas_[skin::kProgress]);
}

void OrvixView::ShowMessageBox(const QString& text) {
  auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Orvix"), text, QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  linkBoxes_.emplace_back(box);
  box->open();
}

void OrvixView::CloseMessageBoxes() {
  for (const QPointer<QMessageBox>& box : linkBoxes_) {
    if (box) box->done(QMessageBox::Cancel);
  }
  linkBoxes_.clear();
}

std::vector<QString> OrvixView::OpenMessageBoxes() const {
  std::vector<QString> texts;
  for (const QPointer<QMessageBox>& box : linkBoxes_) {
    if (box && box->isVisible()) texts.push_back(box->text());
  }
  return texts;
}

}  // namespace orvix
