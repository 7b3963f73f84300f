#pragma once
// The form's keyboard shortcuts, in one table: each key runs either a command of the form (as
// a click on its control would, so the key of a disabled control does nothing) or an action on
// the video itself. The context menu on the video and the help the F1 key shows are made from
// the same table, so a new row is all a new shortcut needs.
//
// The keys work while the focus is anywhere in the form but in an edit, where they are the
// edit's own; the debug key is not in the table and keeps its own meaning.

#include <QKeyCombination>
#include <QKeyEvent>
#include <QStringList>

#include <span>

namespace orvix {

// What the video itself does for a shortcut.
enum class VideoAction {
  kNone,              // the row runs a command of the form
  kPlayPause,         // Play, or Pause while playing
  kFullScreen,        // the video alone on the whole screen, and back
  kEscape,            // out of full screen, else the zoom back to the whole picture, else no help
  kResetZoom,         // every pane back to the whole picture
  kSnapshotDisplay,   // the video as shown, titles and stamp included
  kSnapshotCamera,    // the camera under the cursor at the stream's own resolution
  kHelp,              // the list of shortcuts over the video, and away again
  kStatistics,        // the stream statistics over the video, and away again
  kExport,            // a span of the recording into a video file (search mode)
  kRecordLive,        // the live stream into a video file, started and stopped
  kFaster,            // playback one speed faster
  kSlower,            // playback one speed slower
  kNormalSpeed,       // playback forward at real time again
  kReverse,           // playback backward at real time
  kJump,              // playback moves `amount` seconds from the moment shown
  kStep,              // `amount` pictures on from the one shown (search mode; pauses playback)
  kTimeline,          // the timeline pinned shown, or hidden (search mode)
  kRecordingEdge,     // the first (amount -1) or last (1) recorded moment (search mode)
  kBookmark,          // a bookmark at the shown moment, with an optional note (search mode)
  kBookmarks,         // the list of bookmarks: go to one, delete one
  kMotionSearch,      // when something moved in a camera over a span (search mode)
  kMotionEvent,       // the next (amount 1) or previous (-1) event of the last motion search
};

struct Shortcut {
  QKeyCombination keys;
  const char* keyText;  // the key as the help, the menu and the README name it
  const char* what;
  int command = 0;      // the control whose click the key stands for, or 0
  VideoAction action = VideoAction::kNone;
  bool inMenu = true;   // listed in the context menu
  int amount = 0;       // kJump: seconds, kStep: pictures; back (negative) or forward
};

std::span<const Shortcut> Shortcuts();
// The row for a key press, or null; keypad digits count as the digits.
const Shortcut* FindShortcut(const QKeyEvent& key);
// One line per row, "key<tab>what", for the help over the video, and the mouse's part.
QStringList ShortcutHelpLines();

}  // namespace orvix
