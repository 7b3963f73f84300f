/*
 * Runs the form's motion search and lets the operator walk its results. StartSearch(int) builds
 * proposed answers from the span proposal and the region drawn on the camera, then opens a
 * window-modal MotionDialog whose OK calls StartSearch(answers). That overload checks again,
 * builds a MotionSearch, installs it as the decoder's picture tap and starts the span run. A 100
 * ms timer polls the search for progress until OnRunEnded removes the tap, collects the events and
 * opens the results dialog. ShowEvent and GoToEvent move the display between the events. answers_
 * is kept from start to end so the progress text and the results title can use it.
 */
#include "ui/form_motion.h"

#include <algorithm>

#include "ui/form_controls.h"
#include "ui/form_export.h"
#include "ui/orvix_view.h"
#include "ui/span_proposal.h"
#include "ui/ui_log.h"
#include "wire/calendar.h"
#include "wire/packed_date_time.h"

namespace orvix {
namespace {

// Handed to ProposeSpan as the length, in seconds, of the span to propose.
constexpr int kProposedSeconds = 600;

// Every field is widened to unsigned so it matches %u, and each is zero-padded: month 3 prints as
// "03", minute 7 as "07".
QString ShownText(const DateTimeRecord& t) {
  return QString::asprintf("%04u-%02u-%02u %02u:%02u:%02u", unsigned{t.year}, unsigned{t.month}, unsigned{t.day},
                           unsigned{t.hour}, unsigned{t.minute}, unsigned{t.second});
}

}  // namespace

FormMotion::FormMotion(OrvixView& view, Session& session)
    : view_(view), session_(session), run_(session, {std::chrono::seconds(10), std::chrono::seconds(10)}) {
  // The search is polled rather than reporting back, because it runs on the decode thread and the
  // window thread never waits for it.
  progressTimer_.setInterval(100);
  QObject::connect(&progressTimer_, &QTimer::timeout, [this] { ShowProgress(); });
}

FormMotion::~FormMotion() { Shutdown(); }

// The timer stops first so ShowProgress cannot run against a search being dropped, and the
// decoder's tap is cleared before search_ is released.
void FormMotion::Shutdown() {
  progressTimer_.stop();
  session_.decoder().SetPictureTap(nullptr);
  search_.reset();
}

void FormMotion::SetDrawnRegion(int camera, const MotionRegion& region) {
  // A camera outside 0..3 is ignored without any message.
  if (camera >= 0 && camera < 4) drawn_[camera] = region;
}

void FormMotion::StartSearch(int camera) {
  RecorderControl& control = session_.control();
  // These checks are repeated in the other overload, because the mode, the link or another task
  // can change while the dialog is open.
  if (Running() || view_.exports().ExportRunning() || control.channelCount() == 0 || !view_.SearchModeShown()) return;
  MotionAnswers proposed = answers_;
  const SpanProposal span = ProposeSpan(view_, kProposedSeconds);
  proposed.from = span.from;
  proposed.seconds = span.seconds;
  // A camera outside 0..3, including the default -1, proposes camera 0.
  proposed.camera = camera >= 0 && camera < 4 ? camera : 0;
  proposed.region = drawn_[proposed.camera];
  const QStringList cameras = GroupCameraTitles(session_);
  auto* dialog = new MotionDialog(&view_, proposed, static_cast<int>(control.channelGroup()), cameras,
                                  [this](const MotionAnswers& a) { StartSearch(a); });
  dialog->setWindowModality(Qt::WindowModal);
  // open() returns at once, so the search starts from the dialog's callback and not here.
  dialog->open();
}

bool FormMotion::StartSearch(const MotionAnswers& answers) {
  RecorderControl& control = session_.control();
  if (Running() || view_.exports().ExportRunning() || control.channelCount() == 0 || !view_.SearchModeShown() ||
      !control.IsLinkUp() || answers.seconds < 1 || answers.camera < 0 || answers.camera > 3) {
    return false;
  }
  answers_ = answers;
  MotionSearch::Settings settings;
  settings.camera = answers.camera;
  settings.detection.sensitivity = answers.sensitivity;
  settings.region = answers.region;
  settings.from = answers.from;
  // The end is the start's seconds plus the length, turned back into a record: 600 s from 10:00:00
  // ends at 10:10:00.
  settings.to = RecordFromSeconds(static_cast<uint32_t>(SecondsFromRecord(answers.from) + answers.seconds));
  settings.thumbnails = true;
  search_ = std::make_shared<MotionSearch>(settings);
  // Results of the previous search are dropped and its results dialog is closed before the new run
  // begins.
  events_.clear();
  chosen_ = -1;
  if (results_) results_->close();
  view_.DisableSearchInputs();
  view_.Enable(control::kPlay, false);
  view_.Enable(control::kPause, false);
  // The tap goes in before run_.Start, so the first picture decoded already reaches the search.
  session_.decoder().SetPictureTap(search_);

  progress_ = ShowSpanProgress(&view_, QStringLiteral("Motion search"),
                               QStringLiteral("Searching for motion from %1").arg(ShownText(answers.from)),
                               [this] { Cancel(); });
  progressTimer_.start();

  uint32_t date = 0, time = 0;
  // The start is converted to the recorder's time and packed into the two words the run takes.
  PackDateTime(session_.clock().ToRecorderTime(answers.from), date, time);
  run_.Start(*search_, date, time, control.channelGroup(), [this](SpanRun::Result r) { OnRunEnded(r); });
  return true;
}

void FormMotion::ShowProgress() {
  if (!progress_ || !search_) return;
  const MotionSearch::Progress p = search_->progress();
  // The progress is the seconds done past the start over the span's length, clamped to 0..1 and
  // scaled to thousandths. With 600 s and the last picture 150 s in, 0.25 gives 250. Before any
  // picture it is 0.
  const double done = p.lastMs ? static_cast<double>(*p.lastMs / 1000 - SecondsFromRecord(answers_.from)) : 0.0;
  progress_->setValue(static_cast<int>(std::clamp(done / answers_.seconds, 0.0, 1.0) * 1000));
  progress_->setLabelText(QStringLiteral("Searching for motion from %1: %2 events")
                              .arg(ShownText(answers_.from))
                              .arg(search_->EventCount()));
}

void FormMotion::Cancel() { run_.Cancel(); }

void FormMotion::OnRunEnded(SpanRun::Result result) {
  progressTimer_.stop();
  session_.decoder().SetPictureTap(nullptr);
  if (progress_) {
    // The dialog is cut from its connections before closing, so nothing it emits can call Cancel
    // on a run that has already ended.
    progress_->disconnect();
    progress_->close();
  }
  // search_ is emptied here, so ShowProgress returns early from now on and a new search may be
  // started.
  std::shared_ptr<MotionSearch> search = std::move(search_);
  events_ = search->Finish();
  const MotionSearch::Progress p = search->progress();
  RecorderControl& control = session_.control();
  // Paused where the search ended, as after an export: Play goes on from there.
  if (result != SpanRun::Result::kNoRecording && view_.SearchModeShown() && control.IsLinkUp()) {
    control.Pause();
    view_.DisableSearchInputs();
    view_.Enable(control::kPlay, false);
    uint32_t date = 0, time = 0;
    const DateTimeRecord last =
        p.lastMs ? RecordFromSeconds(static_cast<uint32_t>(*p.lastMs / 1000)) : answers_.from;
    PackDateTime(session_.clock().ToRecorderTime(last), date, time);
    control.SearchMoment(date, time, RecorderControl::Progress::kQuiet);
  }
  // Only kDone and kStalled count as a whole search; any other ending (cancelled, link lost) lists
  // what was found with the run's reason.
  const bool whole = result == SpanRun::Result::kDone || result == SpanRun::Result::kStalled;
  // With no recording there is no results dialog and no pause; events_ still holds whatever Finish
  // returned.
  if (result == SpanRun::Result::kNoRecording) {
    lastOutcome_ = QString::fromStdString(run_.Problem());
    qCWarning(lcUi) << "motion search found no recording:" << lastOutcome_;
    return;
  }
  QString what = QStringLiteral("Camera %1 from %2 for %3 s")
                     .arg(static_cast<int>(control.channelGroup()) * 4 + answers_.camera + 1)
                     .arg(ShownText(answers_.from))
                     .arg(answers_.seconds);
  if (!whole) what += QStringLiteral(" (stopped early: %1)").arg(QString::fromStdString(run_.Problem()));
  lastOutcome_ = QStringLiteral("%1 events").arg(events_.size());
  if (!whole) lastOutcome_ += QStringLiteral(", stopped early: %1").arg(QString::fromStdString(run_.Problem()));
  qCInfo(lcUi) << "motion search:" << lastOutcome_;
  results_ = new MotionResultsDialog(&view_, what, events_, [this](int index) { ShowEvent(index); });
  results_->show();
}

void FormMotion::ShowEvent(int index) {
  if (index < 0 || index >= static_cast<int>(events_.size()) || !view_.SearchModeShown()) return;
  chosen_ = index;
  if (results_) results_->MarkChosen(index);
  RecorderControl& control = session_.control();
  if (control.PlaybackRunning()) control.Pause();
  // The event's start is cut to the whole second, and playback is paused first so the moment stays
  // shown.
  view_.GoToMoment(RecordFromSeconds(static_cast<uint32_t>(events_[static_cast<size_t>(index)].event.startMs / 1000)));
}

void FormMotion::GoToEvent(int direction) {
  if (events_.empty() || direction == 0) return;
  // Events are compared at whole seconds, so an event starting inside the shown second counts
  // neither as next nor as previous. Shown 10:00:05 with events at 10:00:05.4 and 10:00:09: +1
  // goes to 10:00:09. Only the sign of direction matters, and when no event qualifies nothing
  // happens.
  const int64_t shownMs = SecondsFromRecord(view_.ShownMoment()) * 1000;
  int index = -1;
  if (direction > 0) {
    for (size_t i = 0; i < events_.size(); ++i) {
      // The event shown now counts as passed: its start is within the second shown.
      if (events_[i].event.startMs / 1000 * 1000 > shownMs) {
        index = static_cast<int>(i);
        break;
      }
    }
  } else {
    // Counting down with i-- > 0 reaches index 0 without the unsigned index wrapping.
    for (size_t i = events_.size(); i-- > 0;) {
      if (events_[i].event.startMs / 1000 * 1000 < shownMs) {
        index = static_cast<int>(i);
        break;
      }
    }
  }
  if (index >= 0) ShowEvent(index);
}

}  // namespace orvix
