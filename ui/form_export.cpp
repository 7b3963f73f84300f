/*
 * Runs the two ways the form writes video into an MP4 file: exporting a recorded span in search
 * mode, and recording the live stream. Both create a ClipExporter and attach it to the tap so that
 * pictures reach it. Both end in Finish, which writes or abandons the file on its own thread and
 * then posts the outcome back to the view's thread. An export gets its answers from ExportDialog,
 * is driven by SpanRun and ends in OnRunEnded. A live recording is toggled by the operator and is
 * also stopped through the control listener.
 */
#include "ui/form_export.h"

#include <QDateTime>

#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "ui/form_controls.h"
#include "ui/orvix_view.h"
#include "ui/span_proposal.h"
#include "ui/status_texts.h"
#include "ui/ui_log.h"
#include "wire/calendar.h"
#include "wire/packed_date_time.h"

namespace orvix {
namespace {

DateTimeRecord AddSeconds(const DateTimeRecord& t, int seconds) {
  DateTimeRecord out = RecordFromSeconds(static_cast<uint32_t>(SecondsFromRecord(t) + seconds));
  out.milliseconds = t.milliseconds;
  return out;
}

QString FileStamp(const QString& what) {
  // Gives names like "orvix-export-<yyyyMMdd-HHmmss>.mp4", stamped with local time to the second.
  return QStringLiteral("orvix-%1-%2.mp4").arg(what, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

}  // namespace

FormExport::FormExport(OrvixView& view, Session& session, ExportTap& tap)
    : view_(view), session_(session), tap_(tap), run_(session, {std::chrono::seconds(10), std::chrono::seconds(10)}) {
  listener_ = session_.control().AddListener([this](const ControlOutcome& o) { OnOutcome(o); });
  progressTimer_.setInterval(100);
  QObject::connect(&progressTimer_, &QTimer::timeout, [this] { ShowProgress(); });
}

// The exporter and the finishing thread are dealt with before the listener is removed.
FormExport::~FormExport() {
  Shutdown();
  session_.control().RemoveListener(listener_);
}

void FormExport::Shutdown() {
  progressTimer_.stop();
  tap_.Attach(nullptr);
  if (exporter_) exporter_->Abandon();
  exporter_.reset();
  recording_ = false;
  // Waits for any file that is still being written or abandoned.
  if (finisher_.joinable()) finisher_.join();
}

QString FormExport::DefaultExportFolder() {
  // Falls back to the home folder when the platform reports no movies folder.
  QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
  if (movies.isEmpty()) movies = QDir::homePath();
  return movies + QStringLiteral("/Orvix");
}

void FormExport::StartExport() {
  RecorderControl& control = session_.control();
  // Opens nothing while another export, a live recording or a motion search is running, when no
  // channels are known, or outside search mode.
  if (ExportRunning() || recording_ || view_.motion().Running() || control.channelCount() == 0 ||
      !view_.SearchModeShown()) {
    return;
  }
  ExportAnswers proposed;
  const SpanProposal span = ProposeSpan(view_, 60);
  proposed.from = span.from;
  proposed.seconds = span.seconds;
  proposed.path = DefaultExportFolder() + '/' + FileStamp(QStringLiteral("export"));
  const QStringList cameras = GroupCameraTitles(session_);
  auto* dialog = new ExportDialog(&view_, proposed, static_cast<int>(control.channelGroup()), cameras,
                                  [this](const ExportAnswers& a) { StartExport(a); });
  dialog->setWindowModality(Qt::WindowModal);
  dialog->open();
}

bool FormExport::StartExport(const ExportAnswers& answers) {
  RecorderControl& control = session_.control();
  // The state is checked again because it may have changed while the dialog was open. The link
  // must also be up, and the answers must name a file and at least one second.
  if (ExportRunning() || recording_ || view_.motion().Running() || control.channelCount() == 0 ||
      !view_.SearchModeShown() || !control.IsLinkUp() || answers.path.isEmpty() || answers.seconds < 1) {
    return false;
  }
  QDir().mkpath(QFileInfo(answers.path).absolutePath());
  answers_ = answers;
  // The span in shown time; pictures after it end the export.
  ClipExporter::Settings s;
  s.path = answers.path.toStdString();
  s.camera = answers.camera;
  s.frameTicks = session_.state().frameTicks.load();
  s.from = answers.from;
  // The end is exclusive of nothing beyond the span. For example, a 60-second span from 10:00:00
  // ends at 10:01:00.
  s.to = AddSeconds(answers.from, answers.seconds);
  exporter_ = std::make_shared<ClipExporter>(s);
  exporter_->SetTitles(session_.dispatcher().TitlesOfGroup(control.channelGroup()));
  view_.DisableSearchInputs();
  view_.Enable(control::kPlay, false);
  view_.Enable(control::kPause, false);
  // From here on, the tap passes the decoded pictures to this exporter.
  tap_.Attach(exporter_);

  progress_ = ShowSpanProgress(&view_, QStringLiteral("Export"),
                               QStringLiteral("Exporting to %1").arg(QFileInfo(answers.path).fileName()),
                               [this] { CancelExport(); });
  progressTimer_.start();

  uint32_t date = 0, time = 0;
  // The search is sent in recorder time packed as date and time words, not in shown time.
  PackDateTime(session_.clock().ToRecorderTime(answers.from), date, time);
  // The bookmarks inside the span go into the file as its chapters.
  std::vector<ExportChapter> chapters;
  if (const TimelineControl* timeline = view_.timeline()) {
    const int64_t from = SecondsFromRecord(session_.clock().ToRecorderTime(answers.from));
    // Bookmarks are looked up in recorder seconds over the same span as the search.
    chapters = timeline->ChaptersWithin(from, from + answers.seconds);
  }
  GiveChapters(*exporter_, session_.clock(), std::move(chapters));
  run_.Start(*exporter_, date, time, control.channelGroup(), [this](SpanRun::Result r) { OnRunEnded(r); });
  return true;
}

void FormExport::ShowProgress() {
  if (progress_ && exporter_) {
    // The progress is in thousandths and capped at the whole span. For example, 15 s written of 60
    // gives 250.
    progress_->setValue(static_cast<int>(std::min(1.0, exporter_->DurationSeconds() / answers_.seconds) * 1000));
  }
}

void FormExport::CancelExport() { run_.Cancel(); }

void FormExport::OnRunEnded(SpanRun::Result result) {
  progressTimer_.stop();
  tap_.Attach(nullptr);
  if (progress_) {
    // Its signals are cut before it closes, so closing it runs nothing that is connected to it,
    // such as the cancel handler.
    progress_->disconnect();
    progress_->close();
  }
  // Leaves exporter_ empty; the exporter lives on only in the finishing thread.
  std::shared_ptr<ClipExporter> exporter = std::move(exporter_);
  const ClipExporter::Progress p = exporter->progress();
  RecorderControl& control = session_.control();
  // Paused where the export ended: the last moment written is searched again, so Play goes on
  // from there. Not when nothing was found to play, nor once the form has left search mode or
  // lost its link.
  if (result != SpanRun::Result::kNoRecording && view_.SearchModeShown() && control.IsLinkUp()) {
    control.Pause();
    view_.DisableSearchInputs();
    view_.Enable(control::kPlay, false);
    uint32_t date = 0, time = 0;
    // Searches the last written moment, or the span's start when nothing was written.
    PackDateTime(session_.clock().ToRecorderTime(p.last.value_or(answers_.from)), date, time);
    control.SearchMoment(date, time, RecorderControl::Progress::kQuiet);
  }
  const std::string path = answers_.path.toStdString();
  using Existing = Mp4Writer::Existing;
  switch (result) {
    case SpanRun::Result::kDone:
    case SpanRun::Result::kStalled:
      // A stalled run still keeps what it has. An existing file is replaced only when the operator
      // agreed to it in the save dialog.
      return Finish(std::move(exporter), path, answers_.replace ? Existing::kReplace : Existing::kKeep, true);
    case SpanRun::Result::kInterrupted:
      // What came before the link was lost is kept under a name that says so, a name nobody
      // agreed to have replaced.
      if (p.pictures > 0) return Finish(std::move(exporter), PartialName(path), Existing::kKeep, false);
      [[fallthrough]];
    default:
      lastOutcome_ = QString::fromStdString(run_.Problem());
      if (result != SpanRun::Result::kCancelled) qCWarning(lcUi) << "export failed:" << lastOutcome_;
      // An empty path makes Finish abandon the exporter, so lastOutcome_ keeps run_'s problem
      // text.
      return Finish(std::move(exporter), {}, Existing::kKeep, false);
  }
}

void FormExport::Finish(std::shared_ptr<ClipExporter> exporter, const std::string& path, Mp4Writer::Existing existing,
                        bool tell) {
  // Only one finishing thread runs at a time, and the next one waits for the last.
  if (finisher_.joinable()) finisher_.join();  // the one before has told its outcome already
  finishing_ = true;
  finisher_ = std::thread([this, exporter = std::move(exporter), path, existing, tell] {
    // Takes the exporter's lock, so a picture the decode thread is still writing ends first.
    bool written = false;
    QString outcome;
    if (path.empty()) {
      exporter->Abandon();
    } else {
      written = exporter->Finish(path, existing);
      outcome = QString::fromStdString(written ? exporter->Written() : exporter->Error());
    }
    QMetaObject::invokeMethod(
        &view_,
        [this, written, outcome, told = !path.empty(), tell] {
          finishing_ = false;
          if (!told) return;
          lastOutcome_ = outcome;
          if (!written) qCWarning(lcUi) << "export failed:" << outcome;
          // The status line is changed only for full exports and live recordings, not for partial
          // files.
          if (tell) view_.SetStatusText(QString::fromLatin1(written ? status::kExportDone : status::kExportFailed));
        },
        Qt::QueuedConnection);
  });
}

void FormExport::OnOutcome(const ControlOutcome& outcome) {
  // A recording is of the live stream: leaving live mode or losing the link ends it.
  if (!recording_) return;
  // Other outcomes do not stop a recording, and nothing happens while none is running.
  if (std::holds_alternative<outcome::SearchModeEntered>(outcome) || std::holds_alternative<outcome::LinkDown>(outcome)) {
    StopLiveRecording();
  }
}

void FormExport::ToggleLiveRecording() {
  if (recording_) return StopLiveRecording();
  if (ExportRunning() || session_.control().channelCount() == 0 || view_.SearchModeShown()) return;
  const QString folder = DefaultExportFolder();
  QDir().mkpath(folder);
  // Resets the answers, so a later export proposal does not inherit this recording's path or its
  // replace flag.
  answers_ = {};
  answers_.path = folder + '/' + FileStamp(QStringLiteral("live"));
  ClipExporter::Settings s;
  s.path = answers_.path.toStdString();
  s.camera = ClipExporter::kWholeGroup;
  s.frameTicks = session_.state().frameTicks.load();
  exporter_ = std::make_shared<ClipExporter>(s);
  exporter_->SetTitles(session_.dispatcher().TitlesOfGroup(session_.control().channelGroup()));
  // Arm(0) takes every picture from now on, with no span end set.
  exporter_->Arm(0);  // live: every picture from now on
  tap_.Attach(exporter_);
  recording_ = true;
  if (!recMark_) {
    QWidget* display = view_.display().Window();
    // The label is made only once and is placed on the display window when it exists, otherwise on
    // the view.
    recMark_ = new QLabel(QStringLiteral("REC"), display ? display : &view_);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(18);
    font.setBold(true);
    recMark_->setFont(font);
    recMark_->setStyleSheet(QStringLiteral("color: rgb(255, 40, 40); background: transparent;"));
    recMark_->adjustSize();
    recMark_->move(10, 8);
  }
  recMark_->show();
  // Raised so that it stays above the video that is drawn in the same window.
  recMark_->raise();
}

void FormExport::StopLiveRecording() {
  if (!recording_) return;
  recording_ = false;
  tap_.Attach(nullptr);
  if (recMark_) recMark_->hide();
  // Live files never replace an existing file, and the status line reports the result.
  Finish(std::move(exporter_), answers_.path.toStdString(), Mp4Writer::Existing::kKeep, true);
}

}  // namespace orvix
