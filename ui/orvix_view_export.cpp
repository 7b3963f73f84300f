// OrvixView: video export. A span of the recording played as fast as it decodes into an MP4
// file over the form's own connection (search mode, "Export..."), and the live stream recorded
// to a file (live mode, Ctrl+R).

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

#include "link/status_texts.h"
#include "ui/form_controls.h"
#include "ui/orvix_view.h"
#include "ui/ui_log.h"
#include "wire/calendar.h"
#include "wire/error_codes.h"
#include "wire/packed_date_time.h"
#include "wire/requests.h"

namespace orvix {
namespace {

using Clock = std::chrono::steady_clock;

// No answer to the export's search in this long: the recorder has nothing to give.
constexpr std::chrono::seconds kSearchLimit{10};
// No picture in this long while playing: the export ends with what came.
constexpr std::chrono::seconds kStallLimit{10};

// Moves a record by whole seconds through the calendar's seconds count and back to fields, undoing
// the 1900 and zero-based month offsets; e.g. 23:59:30 plus 60 gives 00:00:30 of the next day,
// with a new day of week.
DateTimeRecord AddSeconds(const DateTimeRecord& t, int seconds) {
  DateTimeRecord out = t;
  const int64_t s = SecondsFromRecord(t) + seconds;
  const CalendarFields f = FieldsFromSeconds(static_cast<uint32_t>(s));
  out.year = static_cast<uint16_t>(f.yearsSince1900 + 1900);
  out.month = static_cast<uint16_t>(f.month + 1);
  out.day = static_cast<uint16_t>(f.day);
  out.hour = static_cast<uint16_t>(f.hour);
  out.minute = static_cast<uint16_t>(f.minute);
  out.second = static_cast<uint16_t>(f.second);
  out.dayOfWeek = static_cast<uint16_t>(f.dayOfWeek);
  return out;
}

// The name is "orvix-", `what`, then the local time as yyyyMMdd-HHmmss, then ".mp4", so two files
// started in the same second get the same name.
QString FileStamp(const QString& what) {
  return QStringLiteral("orvix-%1-%2.mp4").arg(what, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

}  // namespace

QString OrvixView::DefaultExportFolder() {
  QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
  if (movies.isEmpty()) movies = QDir::homePath();
  return movies + QStringLiteral("/Orvix");
}

// Builds an exporter for the live stream: no from or to is set, and the camera may be
// ClipExporter::kWholeGroup.
std::shared_ptr<ClipExporter> OrvixView::MakeExporter(const std::string& path, int camera) {
  ClipExporter::Settings s;
  s.path = path;
  s.camera = camera;
  s.frameTicks = state_.frameTicks.load();
  auto exporter = std::make_shared<ClipExporter>(s);
  exporter->SetTitles(session_.dispatcher().TitlesOfGroup(state_.channelGroup.load()));
  return exporter;
}

void OrvixView::StartExport() {
  // The dialog opens only in search mode, with a link, and with no export or recording under way;
  // the same checks are made again when the answers arrive.
  if (ExportRunning() || recording_ || state_.channelCount.load() == 0 || !searchModeShown_) return;
  ExportAnswers proposed;
  // The proposed span starts at the last picture shown, else at the moment typed in the date
  // edits.
  proposed.from = display_.LastFrameTime().value_or(ReadDateEdits());
  proposed.seconds = 60;
  proposed.path = DefaultExportFolder() + '/' + FileStamp(QStringLiteral("export"));
  QStringList cameras;
  for (const CameraTitle& t : session_.dispatcher().TitlesOfGroup(state_.channelGroup.load())) {
    // Titles are fixed UTF-16 buffers, so only the text before the first NUL is kept.
    cameras << QString::fromUtf16(t.data()).section(QChar(u'\0'), 0, 0);
  }
  auto* dialog = new ExportDialog(this, proposed, static_cast<int>(state_.channelGroup.load()), cameras,
                                  [this](const ExportAnswers& a) { StartExport(a); });
  dialog->setWindowModality(Qt::WindowModal);
  dialog->open();
}

bool OrvixView::StartExport(const ExportAnswers& answers) {
  if (ExportRunning() || recording_ || state_.channelCount.load() == 0 || !searchModeShown_ ||
      answers.path.isEmpty() || answers.seconds < 1) {
    return false;
  }
  QDir().mkpath(QFileInfo(answers.path).absolutePath());
  exportAnswers_ = answers;
  {
    // The span in shown time; pictures after it end the export.
    ClipExporter::Settings s;
    s.path = answers.path.toStdString();
    s.camera = answers.camera;
    s.frameTicks = state_.frameTicks.load();
    s.from = answers.from;
    // e.g. a start of 10:00:00 with 60 seconds ends the span at 10:01:00.
    s.to = AddSeconds(answers.from, answers.seconds);
    exporter_ = std::make_shared<ClipExporter>(s);
    exporter_->SetTitles(session_.dispatcher().TitlesOfGroup(state_.channelGroup.load()));
  }
  // Playback stops and the search and play inputs are disabled for the whole export; the exporter
  // is attached here but is not armed until the search below is answered.
  WatchVideo(false);
  Send(BuildEmptyRequest(REQ_PLAY_STOP));
  state_.playbackRunning = false;
  DisableSearchInputs();
  Enable(control::kPlay, false);
  Enable(control::kPause, false);
  tap_.Attach(exporter_);
  // As fast as it decodes: the span is not watched at its own pace.
  session_.decoder().SetPaced(false);
  // Ready is cleared before the new position is stored and sent, so a flag left from an earlier
  // search is not taken as this one's answer.
  state_.searchPositionReady = false;
  uint32_t date = 0, time = 0;
  // The shown moment is turned into recorder time before packing, because the request carries the
  // recorder's date and time.
  PackDateTime(session_.clock().ToRecorderTime(answers.from), date, time);
  state_.searchPositionDate = date;
  state_.searchPositionTime = time;
  Send(BuildSearchTimeRequest(date, time));
  exporting_ = ExportPhase::kSearching;
  exportPhaseStarted_ = Clock::now();

  // The bar counts in thousandths of the span; it stays open at the end, and its Cancel ends the
  // export through CancelExport.
  exportProgress_ = new QProgressDialog(QStringLiteral("Exporting to %1").arg(QFileInfo(answers.path).fileName()),
                                        QStringLiteral("Cancel"), 0, 1000, this);
  exportProgress_->setWindowTitle(QStringLiteral("Export"));
  exportProgress_->setAttribute(Qt::WA_DeleteOnClose);
  exportProgress_->setMinimumDuration(0);
  exportProgress_->setAutoClose(false);
  exportProgress_->setAutoReset(false);
  connect(exportProgress_, &QProgressDialog::canceled, this, [this] { CancelExport(); });
  exportProgress_->show();
  exportTimer_.start();
  return true;
}

// Looks at a running recording or export each call: checks what ends it, and moves an export from
// searching to playing to draining.
void OrvixView::LookAtExport() {
  if (recording_) {
    // A recording is of the live stream: leaving live mode or losing the link ends it.
    if (searchModeShown_ || state_.channelCount.load() == 0) StopLiveRecording();
    return;
  }
  if (!exporter_) return;
  const auto now = Clock::now();
  const ClipExporter::Progress p = exporter_->progress();
  if (exportProgress_) {
    // Progress is seconds written over seconds asked, capped at 1 and scaled to 1000: 30 of 60
    // seconds shows 500.
    exportProgress_->setValue(static_cast<int>(std::min(1.0, exporter_->DurationSeconds() / exportAnswers_.seconds) * 1000));
  }
  // A failure, a lost link and leaving search mode are checked in that order, before the phase,
  // and each ends the export with its reason.
  if (p.failed) return EndExport(false, QString::fromStdString(exporter_->Error()));
  if (state_.channelCount.load() == 0) return EndExport(false, QStringLiteral("the link was lost"));
  // Live pressed during the export: the stream is no longer the span's.
  if (!searchModeShown_) return EndExport(false, QStringLiteral("search mode was left"));
  const QString status = qobject_cast<QLabel*>(Control(control::kStatusText))
                             ? qobject_cast<QLabel*>(Control(control::kStatusText))->text()
                             : QString();
  switch (exporting_) {
    case ExportPhase::kSearching:
      // The recorder reached the span's start, so the exporter is armed, play starts, and the
      // picture count restarts from 0.
      if (state_.searchPositionReady.load()) {
        exporter_->Arm();
        exportPictures_ = 0;
        Play();
        exporting_ = ExportPhase::kPlaying;
        exportPhaseStarted_ = now;
      } else if (now - exportPhaseStarted_ > kSearchLimit || status == ErrorCodeText(kErrCodecNoData)) {
        EndExport(false, status.isEmpty() ? QStringLiteral("no answer to the search") : status);
      }
      return;
    case ExportPhase::kPlaying:
      // Passing the span's end is the normal finish: no failure text, so the file is written.
      if (p.pastEnd) return EndExport(false);
      if (status == ErrorCodeText(kErrEndOfData)) {
        // The recording ends inside the span: what is queued is decoded first.
        exporting_ = ExportPhase::kDraining;
        exportPhaseStarted_ = now;
        exportDrainRecords_ = session_.decoder().Totals().records;
        return;
      }
      if (p.pictures != exportPictures_) {
        exportPictures_ = p.pictures;
        exportPhaseStarted_ = now;  // the stall limit counts from the last picture written
      } else if (now - exportPhaseStarted_ > kStallLimit) {
        // A stall also finishes normally, and the file keeps what was written.
        EndExport(false);
      }
      return;
    case ExportPhase::kDraining: {
      const uint64_t records = session_.decoder().Totals().records;
      // Drained when no record was decoded since the last look and the record queue is empty; the
      // ten seconds count from the start of draining, not from the last record.
      const bool still = records == exportDrainRecords_ && session_.records().IsEmpty();
      exportDrainRecords_ = records;
      if (still || now - exportPhaseStarted_ > kStallLimit) EndExport(false);
      return;
    }
    case ExportPhase::kIdle:
      return;
  }
}

void OrvixView::CancelExport() {
  if (exporting_ != ExportPhase::kIdle) EndExport(true);
}

void OrvixView::EndExport(bool cancelled, const QString& failure) {
  exportTimer_.stop();
  exporting_ = ExportPhase::kIdle;
  // The exporter is detached and pacing restored first, so from here on the stream goes only to
  // the display, at its own pace.
  tap_.Attach(nullptr);
  session_.decoder().SetPaced(true);
  if (exportProgress_) {
    // QProgressDialog emits canceled when closed, so it is disconnected first, or closing it would
    // call CancelExport again.
    exportProgress_->disconnect(this);
    exportProgress_->close();
  }
  std::shared_ptr<ClipExporter> exporter = std::move(exporter_);
  const ClipExporter::Progress p = exporter->progress();
  // Paused where the export ended: the last moment written is searched again, so Play goes on
  // from there. Not when the form has left search mode or lost its link meanwhile.
  if (searchModeShown_ && state_.channelCount.load() != 0) {
    Pause();
    Send(BuildEmptyRequest(REQ_PLAY_STOP));
    const DateTimeRecord at = p.last.value_or(exportAnswers_.from);
    uint32_t date = 0, time = 0;
    PackDateTime(session_.clock().ToRecorderTime(at), date, time);
    state_.searchPositionDate = date;
    state_.searchPositionTime = time;
    state_.searchPositionReady = false;
    DisableSearchInputs();
    Enable(control::kPlay, false);
    Send(BuildSearchTimeRequest(date, time));
  }
  // A cancelled or failed export is abandoned and its file is not written, and the outcome is kept
  // at once.
  if (cancelled || !failure.isEmpty()) {
    lastExportOutcome_ = cancelled ? QStringLiteral("cancelled") : failure;
    if (!cancelled) qCWarning(lcUi) << "export failed:" << failure;
    FinishExporter(std::move(exporter), {});
    return;
  }
  FinishExporter(std::move(exporter), exportAnswers_.path.toStdString());
}

void OrvixView::FinishExporter(std::shared_ptr<ClipExporter> exporter, const std::string& path) {
  // Joining keeps one finishing thread at a time, and it can hold the window thread until the
  // earlier file is done.
  if (finisher_.joinable()) finisher_.join();  // the one before has told its outcome already
  finishing_ = true;
  finisher_ = std::thread([this, exporter = std::move(exporter), path] {
    // Takes the exporter's lock, so a picture the decode thread is still writing ends first.
    bool written = false;
    QString outcome;
    if (path.empty()) {
      exporter->Abandon();
    } else {
      written = exporter->Finish(path);
      outcome = written ? QString::fromStdString(path) : QString::fromStdString(exporter->Error());
    }
    QMetaObject::invokeMethod(
        this,
        [this, written, outcome, told = !path.empty()] {
          finishing_ = false;
          if (!told) return;
          lastExportOutcome_ = outcome;
          if (written) {
            operations_.SetStatusText("EXPORT DONE");
          } else {
            qCWarning(lcUi) << "export failed:" << outcome;
            operations_.SetStatusText("EXPORT FAILED");
          }
        },
        Qt::QueuedConnection);
  });
}

void OrvixView::ToggleLiveRecording() {
  // A second call stops the recording; starting one needs live mode, a link and no export under
  // way.
  if (recording_) return StopLiveRecording();
  if (ExportRunning() || state_.channelCount.load() == 0 || searchModeShown_) return;
  const QString folder = DefaultExportFolder();
  QDir().mkpath(folder);
  // The answers are cleared so no span, camera or seconds from an earlier export carry over; only
  // the path is set.
  exportAnswers_ = {};
  exportAnswers_.path = folder + '/' + FileStamp(QStringLiteral("live"));
  exporter_ = MakeExporter(exportAnswers_.path.toStdString(), ClipExporter::kWholeGroup);
  exporter_->Arm();
  tap_.Attach(exporter_);
  recording_ = true;
  // The REC mark is made once, on the display window when there is one, and shown again for each
  // later recording.
  if (!recMark_) {
    recMark_ = new QLabel(QStringLiteral("REC"), display_.Window() ? display_.Window() : this);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(18);
    font.setBold(true);
    recMark_->setFont(font);
    recMark_->setStyleSheet(QStringLiteral("color: rgb(255, 40, 40); background: transparent;"));
    recMark_->adjustSize();
    recMark_->move(10, 8);
  }
  recMark_->show();
  recMark_->raise();
  exportTimer_.start();
}

void OrvixView::StopLiveRecording() {
  if (!recording_) return;
  recording_ = false;
  exportTimer_.stop();
  tap_.Attach(nullptr);
  if (recMark_) recMark_->hide();
  // A recording is always handed on with its path, so its file is written rather than abandoned.
  std::shared_ptr<ClipExporter> exporter = std::move(exporter_);
  FinishExporter(std::move(exporter), exportAnswers_.path.toStdString());
}

}  // namespace orvix
