#pragma once
// FormMotion: the form's motion search. In search mode, "Motion search..." (Ctrl+M) asks for
// the span (the timeline's selection, else ten minutes from the shown moment), the camera (the
// one under the pointer, else the first), the sensitivity and the region (the one drawn last
// on that camera, else all of it). It then plays the span through the session's span run, as
// fast as it decodes, into a motion search that reads the camera's brightness straight from
// the decode thread (nothing is shown meanwhile), with a progress dialog that can cancel. The
// events found are listed with their peak pictures; choosing one shows its start, paused, and
// N and Shift+N go to the next and the previous event from the shown moment. A search cut
// short (cancelled, the link lost) lists what it found up to then and says so.
//
// The search runs on the decode thread; everything here on the window thread, which never
// waits for it.

#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

#include "motion/motion_search.h"
#include "session/session.h"
#include "session/span_run.h"
#include "ui/motion_dialog.h"
#include "ui/motion_results_dialog.h"

namespace orvix {

class OrvixView;

class FormMotion {
 public:
  FormMotion(OrvixView& view, Session& session);
  ~FormMotion();
  FormMotion(const FormMotion&) = delete;
  FormMotion& operator=(const FormMotion&) = delete;

  // Asks for the search, then runs it (search mode, linked, nothing else running); `camera`
  // proposed (0..3), or -1 for the first.
  void StartSearch(int camera = -1);
  // The same with the answers given: false (nothing started) outside search mode, without a
  // link, or while a search or an export runs.
  bool StartSearch(const MotionAnswers& answers);
  void Cancel();
  bool Running() const { return run_.Running(); }
  // Shows the start of the next (+1) or previous (-1) event from the shown moment, paused.
  void GoToEvent(int direction);
  // Shows the start of event `index` of the last search, paused.
  void ShowEvent(int index);

  const std::vector<MotionSearch::Found>& events() const { return events_; }
  QProgressDialog* progress() const { return progress_; }
  MotionResultsDialog* results() const { return results_; }
  // How the last search ended ("" before any; the events found, or why it stopped).
  QString LastOutcome() const { return lastOutcome_; }
  // The region drawn last on each camera (empty: none), proposed by the next search.
  void SetDrawnRegion(int camera, const MotionRegion& region);

  void Shutdown();

 private:
  void ShowProgress();
  void OnRunEnded(SpanRun::Result result);

  OrvixView& view_;
  Session& session_;
  SpanRun run_;
  std::shared_ptr<MotionSearch> search_;
  MotionAnswers answers_;
  QTimer progressTimer_;
  QPointer<QProgressDialog> progress_;
  QPointer<MotionResultsDialog> results_;
  std::vector<MotionSearch::Found> events_;
  MotionRegion drawn_[4];
  int chosen_ = -1;
  QString lastOutcome_;
};

}  // namespace orvix
