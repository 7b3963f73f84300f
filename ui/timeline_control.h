#pragma once
// TimelineControl: the recording's timeline strip over the lower part of the video in search
// mode, and what the operator does on it.
//
// - It shows while the pointer is over the video's lower quarter and for kHideAfterMs after
//   the pointer leaves it; T pins it shown or hidden (and T again pins it the other way).
// - It opens at its widest, the recording's first to last moment as the recorder reports them.
//   The wheel over the strip zooms around the pointer, down to two minutes; dragging it pans.
// - A click on it goes to the moment under the pointer (the recorder's search, landing playing
//   if playback runs, else paused); Home and End go to the first and the last moment.
// - It shows the time marks, the recorded range, what is known to hold video or to be empty
//   (ui/recording_knowledge.h), the bookmarks as ticks, the selected span shaded, and the
//   shown moment as a marker that follows playback.
// - B adds a bookmark at the shown moment with an optional one-line note; Ctrl+B lists them,
//   to go to one or delete it (ui/kept_bookmarks.h keeps them per recorder).
// - A drag with Shift held selects a span; Export... then proposes exactly that span, and the
//   bookmarks inside it go into the file as chapters.
//
// Drawing, zooming and panning send nothing to the recorder; only a click's search does. The
// strip works in shown time (the recorder's zone and daylight saving), as the stamp does;
// the recorder's moments are turned into it and back. Window thread only.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <optional>
#include <utility>
#include <vector>

#include "exporter/export_chapter.h"
#include "timeline/timeline_scale.h"
#include "ui/bookmark_list_dialog.h"
#include "ui/kept_bookmarks.h"
#include "ui/recording_knowledge.h"

namespace orvix {

class OrvixView;

class TimelineControl : public QObject {
 public:
  static constexpr int kHideAfterMs = 3000;
  static constexpr int kLearnEveryMs = 500;
  // Each wheel notch over the strip shows this share of the span before it.
  static constexpr double kZoomPerNotch = 0.8;

  explicit TimelineControl(OrvixView& view);
  ~TimelineControl() override;

  void TogglePinned();
  void AddBookmark();
  void ShowBookmarks();
  // The selected span in shown time, [first, second) in seconds since 1970.
  std::optional<std::pair<int64_t, int64_t>> Selection() const { return selection_; }
  // The bookmarks from `from` up to `to` (recorder time) as an export's chapters.
  std::vector<ExportChapter> ChaptersWithin(int64_t from, int64_t to) const;
  const KeptBookmarks& bookmarks() const { return bookmarks_; }
  BookmarkListDialog* bookmarkList() const { return list_; }
  // The first (false) or last (true) recorded moment, in search mode.
  void GoToEdge(bool last);

  bool Shown() const { return shown_; }
  const TimelineScale& scale() const { return scale_; }
  RecordingKnowledge& knowledge() { return knowledge_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnOutcome(const ControlOutcome& outcome);
  void Learn();
  // Shows, hides or draws the strip again as things stand.
  void Update();
  bool Wanted() const;
  void Hover(QPoint at);
  void LeaveVideo();
  bool Press(QPoint at, Qt::KeyboardModifiers modifiers);
  bool Drag(QPoint at);
  bool Release(QPoint at);
  bool Wheel(QPoint at, int angle);
  // Goes to the moment at `fraction` of the strip's width.
  void GoToFraction(double fraction);
  void GoToShown(int64_t shownSeconds);
  // Recorder time to shown time and back, in seconds since 1970.
  int64_t ToShown(int64_t recorderSeconds) const;
  int64_t ToRecorder(int64_t shownSeconds) const;
  QString Describe(const Bookmark& bookmark) const;
  void BookmarksChanged(bool saved);

  OrvixView& view_;
  RecordingKnowledge knowledge_;
  TimelineScale scale_;
  int listener_ = 0;
  bool inSearch_ = false;
  bool hovering_ = false;
  std::optional<bool> pinned_;
  bool shown_ = false;
  QTimer hideTimer_;
  QTimer learnTimer_;
  std::optional<QPoint> pressedAt_;  // the left button went down on the strip here
  QPoint dragFrom_;
  bool dragged_ = false;
  bool selecting_ = false;                       // the drag began with Shift held
  std::optional<int64_t> selectionAnchor_;       // shown time where it began
  std::optional<std::pair<int64_t, int64_t>> selection_;
  KeptBookmarks bookmarks_;
  QPointer<BookmarkListDialog> list_;
};

}  // namespace orvix
