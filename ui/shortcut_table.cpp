/*
 * Holds the viewer's keyboard shortcut table, matches key events against it and produces the help
 * text. Each entry pairs a key combination with its display text, a description and either a form
 * command or a video action. FindShortcut reduces the event's modifiers to Ctrl, Shift, Alt and
 * Meta, then searches the table in order and returns the first entry whose key and modifiers both
 * match exactly. ShortcutHelpLines lists every entry in table order, then the mouse gestures,
 * which have no entries.
 */
#include "ui/shortcut_table.h"

#include <array>

#include "ui/form_controls.h"

namespace orvix {
namespace {

constexpr Qt::KeyboardModifiers kNoModifier = Qt::NoModifier;
// Takes the key first, then the modifiers, the reverse of QKeyCombination's constructor, so the
// table reads key first; the modifiers default to none.
constexpr QKeyCombination Key(Qt::Key key, Qt::KeyboardModifiers modifiers = kNoModifier) {
  return QKeyCombination(modifiers, key);
}

// A channel group is chosen by its first camera's button: the same group request, and in one
// pane the group's first camera.
const std::array kShortcuts = {
    Shortcut{Key(Qt::Key_1), "1", "Cameras 1-4", control::kFirstChannel},
    Shortcut{Key(Qt::Key_2), "2", "Cameras 5-8", control::kFirstChannel + 4},
    Shortcut{Key(Qt::Key_3), "3", "Cameras 9-12", control::kFirstChannel + 8},
    Shortcut{Key(Qt::Key_4), "4", "Cameras 13-16", control::kFirstChannel + 12},
    Shortcut{Key(Qt::Key_1, Qt::ControlModifier), "Ctrl+1", "One camera", control::kSplit1},
    Shortcut{Key(Qt::Key_4, Qt::ControlModifier), "Ctrl+4", "Four cameras", control::kSplit4},
    Shortcut{Key(Qt::Key_F), "F", "Freeze", control::kFreeze},
    Shortcut{Key(Qt::Key_U), "U", "Unfreeze", control::kUnfreeze},
    Shortcut{Key(Qt::Key_L), "L", "Live", control::kLive},
    Shortcut{Key(Qt::Key_S), "S", "Search", control::kSearch},
    Shortcut{Key(Qt::Key_Space), "Space", "Play / Pause", 0, VideoAction::kPlayPause},
    Shortcut{Key(Qt::Key_BracketRight), "]", "Faster", 0, VideoAction::kFaster},
    Shortcut{Key(Qt::Key_BracketLeft), "[", "Slower", 0, VideoAction::kSlower},
    Shortcut{Key(Qt::Key_Backspace), "Backspace", "Forward at real time", 0, VideoAction::kNormalSpeed},
    Shortcut{Key(Qt::Key_BraceLeft), "{", "Play backward", 0, VideoAction::kReverse},
    Shortcut{Key(Qt::Key_Period), ".", "Next picture", 0, VideoAction::kStep, true, 1},
    Shortcut{Key(Qt::Key_Comma), ",", "Previous picture", 0, VideoAction::kStep, true, -1},
    Shortcut{Key(Qt::Key_Left), "Left", "Back 5 s", 0, VideoAction::kJump, true, -5},
    Shortcut{Key(Qt::Key_Right), "Right", "Forward 5 s", 0, VideoAction::kJump, true, 5},
    Shortcut{Key(Qt::Key_Down), "Down", "Back 60 s", 0, VideoAction::kJump, true, -60},
    Shortcut{Key(Qt::Key_Up), "Up", "Forward 60 s", 0, VideoAction::kJump, true, 60},
    Shortcut{Key(Qt::Key_T), "T", "Timeline shown / hidden", 0, VideoAction::kTimeline},
    Shortcut{Key(Qt::Key_Home), "Home", "First recorded moment", 0, VideoAction::kRecordingEdge, true, -1},
    Shortcut{Key(Qt::Key_End), "End", "Last recorded moment", 0, VideoAction::kRecordingEdge, true, 1},
    Shortcut{Key(Qt::Key_B), "B", "Bookmark here...", 0, VideoAction::kBookmark},
    Shortcut{Key(Qt::Key_B, Qt::ControlModifier), "Ctrl+B", "Bookmarks...", 0, VideoAction::kBookmarks},
    Shortcut{Key(Qt::Key_M), "M", "Audio on / off", control::kAudioCheck},
    Shortcut{Key(Qt::Key_O, Qt::ControlModifier), "Ctrl+O", "Connect", control::kConnect},
    Shortcut{Key(Qt::Key_D, Qt::ControlModifier), "Ctrl+D", "Disconnect", control::kDisconnect},
    Shortcut{Key(Qt::Key_F11), "F11", "Full screen", 0, VideoAction::kFullScreen},
    Shortcut{Key(Qt::Key_Escape), "Esc", "Leave full screen / reset zoom", 0, VideoAction::kEscape, false},
    Shortcut{Key(Qt::Key_0), "0", "Reset zoom", 0, VideoAction::kResetZoom},
    Shortcut{Key(Qt::Key_S, Qt::ControlModifier), "Ctrl+S", "Save the display", 0, VideoAction::kSnapshotDisplay},
    Shortcut{Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier), "Ctrl+Shift+S", "Save the camera", 0,
             VideoAction::kSnapshotCamera},
    Shortcut{Key(Qt::Key_I, Qt::ControlModifier), "Ctrl+I", "Stream statistics", 0, VideoAction::kStatistics},
    Shortcut{Key(Qt::Key_E, Qt::ControlModifier), "Ctrl+E", "Export...", 0, VideoAction::kExport},
    Shortcut{Key(Qt::Key_M, Qt::ControlModifier), "Ctrl+M", "Motion search...", 0, VideoAction::kMotionSearch},
    Shortcut{Key(Qt::Key_N), "N", "Next motion event", 0, VideoAction::kMotionEvent, true, 1},
    Shortcut{Key(Qt::Key_N, Qt::ShiftModifier), "Shift+N", "Previous motion event", 0, VideoAction::kMotionEvent, true, -1},
    Shortcut{Key(Qt::Key_R, Qt::ControlModifier), "Ctrl+R", "Record live on / off", 0, VideoAction::kRecordLive},
    Shortcut{Key(Qt::Key_F1), "F1", "Shortcuts", 0, VideoAction::kHelp},
};

}  // namespace

// A view over the static table, valid for the whole run of the program.
std::span<const Shortcut> Shortcuts() { return kShortcuts; }

// Modifiers outside the mask, such as the keypad flag, are dropped, so the keypad's "1" finds
// "Cameras 1-4". Ctrl+Shift+S keeps both modifiers, so it finds "Save the camera" rather than
// "Save the display".
const Shortcut* FindShortcut(const QKeyEvent& key) {
  // The keypad is the same key to the operator; Shift with a letter still names the letter.
  Qt::KeyboardModifiers modifiers =
      key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
  // A symbol is the symbol however it is typed: "{" takes Shift on some keyboards, not on others.
  if (key.key() == Qt::Key_BraceLeft) modifiers &= ~Qt::ShiftModifier;
  // Modifiers must match exactly: Ctrl+Alt+S keeps Alt and finds nothing, and Shift+M matches
  // neither "M" nor "Ctrl+M".
  for (const Shortcut& s : kShortcuts) {
    if (s.keys.key() == key.key() && s.keys.keyboardModifiers() == modifiers) return &s;
  }
  // Null means the key is no shortcut, and the caller may handle it otherwise.
  return nullptr;
}

// Each line is the key text, one tab, then the description.
QStringList ShortcutHelpLines() {
  QStringList lines;
  for (const Shortcut& s : kShortcuts) {
    lines << QString::fromLatin1(s.keyText) + QLatin1Char('\t') + QString::fromLatin1(s.what);
  }
  // These gestures are handled outside the table, so their lines are written out here.
  lines << QStringLiteral("Wheel\tZoom the camera, drag to move");
  lines << QStringLiteral("Timeline\tClick to go there, wheel to zoom");
  lines << QStringLiteral("Shift+drag\tSelect a span of the timeline");
  lines << QStringLiteral("Double-click\tOne camera / four cameras");
  lines << QStringLiteral("Right button\tThe menu");
  return lines;
}

}  // namespace orvix
