#pragma once
// FormExport: the form's video export and live recording. In search mode, "Export..." (Ctrl+E)
// asks for the span, the cameras and the file, then plays the span through the session's export
// run, as fast as it decodes, into the file while the display shows it, with a progress dialog
// that can cancel; the form ends paused at the last moment exported. In live mode, Ctrl+R
// records the live stream into a file (a red "REC" mark on the display meanwhile) until it is
// pressed again, search mode is entered or the link ends. A file already under the name is
// replaced only when the operator agreed to it in the save dialog; otherwise it stays and the
// new one takes the next free name (NAME-1.mp4, ...), as snapshots do.
//
// The encoding runs on the decode thread (the session's presenter hands the pictures on); each
// file is finished on a thread of its own, one at a time, joined before the next one and when
// the form goes. Window thread only.

#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QTimer>

#include <memory>
#include <thread>

#include "exporter/clip_exporter.h"
#include "exporter/export_tap.h"
#include "session/span_run.h"
#include "session/session.h"
#include "ui/export_dialog.h"

namespace orvix {

class OrvixView;

class FormExport {
 public:
  FormExport(OrvixView& view, Session& session, ExportTap& tap);
  ~FormExport();
  FormExport(const FormExport&) = delete;
  FormExport& operator=(const FormExport&) = delete;

  // Asks for the span, then exports it (search mode, linked, nothing else being written).
  void StartExport();
  // The same with the answers given: false (nothing started) outside search mode, without a
  // link, or while an export or a recording runs.
  bool StartExport(const ExportAnswers& answers);
  void CancelExport();
  bool ExportRunning() const { return run_.Running() || exporter_ != nullptr || finishing_; }
  void ToggleLiveRecording();
  bool LiveRecording() const { return recording_; }
  // The file written by the last export or recording, or why none was ("" before any).
  QString LastExportOutcome() const { return lastOutcome_; }
  QProgressDialog* ExportProgress() const { return progress_; }
  QLabel* RecordingMark() const { return recMark_; }
  // The folder files go to unless the operator names another: Movies/Orvix.
  static QString DefaultExportFolder();
  // The form is going: an export or recording under way is dropped (its file is not whole),
  // one being finished is let finish.
  void Shutdown();

 private:
  void OnOutcome(const ControlOutcome& outcome);
  void ShowProgress();
  void OnRunEnded(SpanRun::Result result);
  void StopLiveRecording();
  // Finishes the exporter into `path` (or, with an empty path, abandons it) on the finishing
  // thread; a file already there is replaced only when the operator said so for that path.
  // `tell`: the outcome goes to the status line.
  void Finish(std::shared_ptr<ClipExporter> exporter, const std::string& path, Mp4Writer::Existing existing,
              bool tell);

  OrvixView& view_;
  Session& session_;
  ExportTap& tap_;
  int listener_ = 0;
  std::shared_ptr<ClipExporter> exporter_;
  SpanRun run_;
  ExportAnswers answers_;
  QTimer progressTimer_;
  QPointer<QProgressDialog> progress_;
  bool recording_ = false;
  QLabel* recMark_ = nullptr;
  QString lastOutcome_;
  std::thread finisher_;
  bool finishing_ = false;
};

}  // namespace orvix
