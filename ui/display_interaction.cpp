/*
 * Handles the operator's input on the video display window and its context menu. An event filter
 * on that window turns double clicks into layout changes, the wheel into zoom around the pointer,
 * left drags into panning a zoomed pane, and context-menu requests into the video menu. Menu
 * entries come from the Shortcuts table. Each QAction stores its entry's index, so UpdateMenu can
 * enable it from the matching button or playback state just before the menu shows. Run either
 * clicks the entry's form button through Click or dispatches its action. The class also moves the
 * display window into and out of frameless full screen, toggles the shortcut help overlay, and
 * saves display or camera snapshots, reporting each outcome in the status text.
 */
#include "ui/display_interaction.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>

#include <cmath>

#include "render/display_manager.h"
#include "ui/form_controls.h"
#include "ui/orvix_view.h"
#include "ui/ui_log.h"

namespace orvix {
namespace {

constexpr int kFourPanes = 2;
constexpr int kOnePane = 1;
// Each 120 units of wheel angle multiplies the zoom by 1.25, and fractions scale smoothly: 60
// units multiply it by about 1.118.
constexpr double kZoomPerNotch = 1.25;
constexpr int kWheelNotch = 120;

// The time the video shows (its stamp), else the clock's: the file names carry it.
QString ShownTimeText(const std::optional<DateTimeRecord>& stamp) {
  QDateTime when;
  if (stamp) {
    // An impossible date such as month 0 makes an invalid QDateTime, so the clock's time is used
    // instead.
    when = QDateTime(QDate(stamp->year, stamp->month, stamp->day), QTime(stamp->hour, stamp->minute, stamp->second));
  }
  if (!when.isValid()) when = QDateTime::currentDateTime();
  // The name part is the year, month and day, a dash, then the hour, minute and second, each
  // zero-padded.
  return when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

// Pads to two digits: 7 becomes "07", and 123 stays "123".
QString Two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

DisplayInteraction::DisplayInteraction(OrvixView& view, const QString& snapshotFolder)
    : view_(view), snapshotFolder_(snapshotFolder) {
  // The filter is installed only if the display window exists now; a window created later is not
  // watched.
  if (QWidget* window = view_.display().Window()) window->installEventFilter(this);
  BuildMenu();
}

DisplayInteraction::~DisplayInteraction() {
  if (QWidget* window = view_.display().Window()) window->removeEventFilter(this);
}

void DisplayInteraction::BuildMenu() {
  menu_ = new QMenu(&view_);
  menu_->setObjectName(QStringLiteral("VIDEO MENU"));
  for (const Shortcut& s : Shortcuts()) {
    if (!s.inMenu) continue;
    if (s.command == control::kSplit1 || s.command == control::kFreeze || s.action == VideoAction::kFaster ||
        s.action == VideoAction::kFullScreen ||
        s.action == VideoAction::kSnapshotDisplay || s.action == VideoAction::kTimeline) {
      menu_->addSeparator();
    }
    QAction* action = menu_->addAction(QString::fromLatin1(s.what));
    // The key is shown beside the entry; the keys themselves are taken by the form.
    action->setShortcut(s.keys);
    action->setShortcutContext(Qt::WidgetShortcut);
    action->setShortcutVisibleInContextMenu(true);
    // The entry's index is its offset in the Shortcuts storage, which requires that the same
    // contiguous storage comes back on every call, as the by-reference capture of s does too.
    action->setData(static_cast<int>(&s - Shortcuts().data()));
    connect(action, &QAction::triggered, this, [this, &s] {
      // From the menu, the camera snapshot and motion search use the point where the menu was
      // opened, not the cursor's current place.
      if (s.action == VideoAction::kSnapshotCamera) return SaveCameraSnapshot(menuPoint_);
      if (s.action == VideoAction::kMotionSearch) return view_.motion().StartSearch(CameraFor(menuPoint_));
      Run(s);
    });
  }
  connect(menu_, &QMenu::aboutToShow, this, [this] { UpdateMenu(); });
}

void DisplayInteraction::UpdateMenu() {
  // A command whose button is disabled is disabled here too.
  for (QAction* action : menu_->actions()) {
    if (action->isSeparator()) continue;
    const Shortcut& s = Shortcuts()[static_cast<size_t>(action->data().toInt())];
    bool enabled = true;
    // An entry tied to a form button follows that button's enabled state, and is disabled while
    // the button is missing.
    if (s.command != 0) {
      const QWidget* control = view_.Control(s.command);
      enabled = control != nullptr && control->isEnabled();
    } else if (s.action == VideoAction::kPlayPause) {
      // Both buttons must exist before either is dereferenced; the entry is enabled if either one
      // is.
      for (int id : {control::kPlay, control::kPause}) enabled = enabled && view_.Control(id) != nullptr;
      enabled = enabled && (view_.Control(control::kPlay)->isEnabled() || view_.Control(control::kPause)->isEnabled());
    } else if (s.action == VideoAction::kResetZoom) {
      enabled = view_.display().AnyZoomed();
    } else if (s.action == VideoAction::kReverse) {
      enabled = view_.control().CanStep();
    } else if (s.action == VideoAction::kFaster || s.action == VideoAction::kSlower ||
               s.action == VideoAction::kNormalSpeed) {
      enabled = view_.control().CanChangeSpeed();
    } else if (s.action == VideoAction::kJump) {
      enabled = view_.control().CanJump();
    } else if (s.action == VideoAction::kStep) {
      enabled = view_.control().CanStep();
    } else if (s.action == VideoAction::kTimeline || s.action == VideoAction::kBookmark) {
      enabled = view_.SearchModeShown();
    } else if (s.action == VideoAction::kBookmarks) {
      enabled = view_.timeline() != nullptr && view_.timeline()->bookmarks().IsOpen();
    } else if (s.action == VideoAction::kMotionSearch) {
      enabled = view_.SearchModeShown() && view_.control().IsLinkUp() && !view_.motion().Running() &&
                !view_.exports().ExportRunning();
    } else if (s.action == VideoAction::kMotionEvent) {
      enabled = view_.SearchModeShown() && !view_.motion().events().empty();
    } else if (s.action == VideoAction::kRecordingEdge) {
      enabled = view_.SearchModeShown() && view_.control().CanGoTo();
    }
    action->setEnabled(enabled);
    if (s.action == VideoAction::kFullScreen) {
      // The full-screen entry's label flips while in full screen.
      action->setText(fullScreen_ ? QStringLiteral("Leave full screen") : QString::fromLatin1(s.what));
    }
  }
}

bool DisplayInteraction::Click(int controlId) {
  const QWidget* control = view_.Control(controlId);
  // As with a real press, a missing or disabled control does nothing, and the return value says
  // whether the command ran.
  if (control == nullptr || !control->isEnabled()) return false;
  view_.OnCommand(controlId);
  return true;
}

void DisplayInteraction::Run(const Shortcut& shortcut) {
  if (shortcut.command != 0) {
    Click(shortcut.command);
    return;
  }
  if (shortcut.action == VideoAction::kJump) return view_.JumpBy(shortcut.amount);
  if (shortcut.action == VideoAction::kStep) return view_.control().Step(shortcut.amount);
  if (shortcut.action == VideoAction::kMotionEvent) return view_.motion().GoToEvent(shortcut.amount);
  if (shortcut.action == VideoAction::kRecordingEdge) {
    if (TimelineControl* timeline = view_.timeline()) timeline->GoToEdge(shortcut.amount > 0);
    return;
  }
  RunAction(shortcut.action);
}

void DisplayInteraction::RunAction(VideoAction action) {
  switch (action) {
    case VideoAction::kNone: return;
    case VideoAction::kPlayPause:
      // While playing, Pause is tried first; if it is missing or disabled, Play is clicked
      // instead.
      if (view_.control().PlaybackRunning() && Click(control::kPause)) return;
      Click(control::kPlay);
      return;
    case VideoAction::kFullScreen: return fullScreen_ ? LeaveFullScreen() : EnterFullScreen();
    case VideoAction::kEscape:
      // Escape undoes one thing per press: full screen first, then any zoom, then the help
      // overlay.
      if (fullScreen_) return LeaveFullScreen();
      if (view_.display().AnyZoomed()) return ResetZoom();
      if (helpShown_) ToggleHelp();
      return;
    case VideoAction::kResetZoom: return ResetZoom();
    case VideoAction::kSnapshotDisplay: return SaveDisplaySnapshot();
    case VideoAction::kSnapshotCamera: return SaveCameraSnapshot();
    case VideoAction::kHelp: return ToggleHelp();
    case VideoAction::kStatistics: return view_.stayUp().ToggleStatistics();
    case VideoAction::kExport: return view_.exports().StartExport();
    case VideoAction::kMotionSearch: return view_.motion().StartSearch(CameraFor(std::nullopt));
    case VideoAction::kRecordLive: return view_.exports().ToggleLiveRecording();
    case VideoAction::kFaster: return view_.control().Faster();
    case VideoAction::kSlower: return view_.control().Slower();
    case VideoAction::kNormalSpeed: return view_.control().ForwardRealTime();
    case VideoAction::kReverse: return view_.control().PlayReverse();
    case VideoAction::kTimeline:
      if (TimelineControl* timeline = view_.timeline()) timeline->TogglePinned();
      return;
    case VideoAction::kBookmark:
      if (TimelineControl* timeline = view_.timeline()) timeline->AddBookmark();
      return;
    case VideoAction::kBookmarks:
      if (TimelineControl* timeline = view_.timeline()) timeline->ShowBookmarks();
      return;
    case VideoAction::kJump:
    case VideoAction::kStep:
    case VideoAction::kMotionEvent:
    case VideoAction::kRecordingEdge: return;  // carry their amounts: Run gives them
  }
}

int DisplayInteraction::ChannelAt(QPoint at) const {
  const int channel = view_.display().ChannelAt(at.x(), at.y());
  return channel >= 0 && channel < 4 ? channel : -1;  // only the four cameras of a group are shown
}

int DisplayInteraction::CameraNumber(int channel) const {
  // The group, taken modulo 4, picks a block of four numbers: group 2, channel 3 gives 12. The
  // number is also used as the camera button's control id.
  return static_cast<int>(view_.control().channelGroup() % 4) * 4 + channel + 1;
}

void DisplayInteraction::DoubleClickAt(QPoint at) {
  DisplayManager& display = view_.display();
  const int channel = ChannelAt(at);
  if (channel < 0) return;
  // A double click on a zoomed pane only removes that pane's zoom.
  if (display.ZoomOf(channel).Zoomed()) {
    display.SetZoom(channel, {});
    return;
  }
  if (display.Layout() == kFourPanes) {
    // As the operator would: one pane, then the camera's button. Either disabled, nothing.
    const int button = CameraNumber(channel);
    const QWidget* split = view_.Control(control::kSplit1);
    const QWidget* camera = view_.Control(button);
    if (split == nullptr || camera == nullptr || !split->isEnabled() || !camera->isEnabled()) return;
    Click(control::kSplit1);
    Click(button);
  } else if (display.Layout() == kOnePane) {
    // In one pane, a double click goes back to four panes.
    Click(control::kSplit4);
  }
}

void DisplayInteraction::WheelAt(QPoint at, int angle) {
  DisplayManager& display = view_.display();
  const int channel = ChannelAt(at);
  // A purely horizontal wheel has a vertical angle of 0 and is ignored.
  if (channel < 0 || angle == 0) return;
  const QRect pane = display.PaneRectOf(channel);
  if (pane.isEmpty()) return;
  const PaneZoom zoom = display.ZoomOf(channel);
  // The new factor builds on the old one: 1.0 with 240 units gives 1.5625.
  const double factor = zoom.factor * std::pow(kZoomPerNotch, static_cast<double>(angle) / kWheelNotch);
  // The pointer's place is a fraction of the pane measured at the pixel's centre, so x 0 in a pane
  // 100 wide gives 0.005.
  display.SetZoom(channel, ZoomAround(zoom, factor, (at.x() - pane.left() + 0.5) / pane.width(),
                                      (at.y() - pane.top() + 0.5) / pane.height()));
}

void DisplayInteraction::ResetZoom() { view_.display().ResetZooms(); }

bool DisplayInteraction::MousePress(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return false;
  const QPoint at = event->position().toPoint();
  const int channel = ChannelAt(at);
  // A drag starts only on a zoomed pane; any other press passes on unhandled.
  if (channel < 0 || !view_.display().ZoomOf(channel).Zoomed()) return false;
  dragChannel_ = channel;
  dragFrom_ = at;
  return true;
}

bool DisplayInteraction::MouseMove(QMouseEvent* event) {
  if (dragChannel_ < 0) return false;
  DisplayManager& display = view_.display();
  const QRect pane = display.PaneRectOf(dragChannel_);
  const QPoint at = event->position().toPoint();
  if (pane.isEmpty() || at == dragFrom_) return true;
  // Each move pans by its own distance as a fraction of the pane, so dragFrom_ must advance after
  // every step.
  display.SetZoom(dragChannel_, PanBy(display.ZoomOf(dragChannel_), static_cast<double>(at.x() - dragFrom_.x()) / pane.width(),
                                      static_cast<double>(at.y() - dragFrom_.y()) / pane.height()));
  dragFrom_ = at;
  return true;
}

bool DisplayInteraction::eventFilter(QObject* watched, QEvent* event) {
  // Events for any other watched object get the default handling.
  if (watched != view_.display().Window()) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      // A double click cancels any pan that its first press started.
      dragChannel_ = -1;
      DoubleClickAt(mouse->position().toPoint());
      return true;
    }
    case QEvent::MouseButtonPress: return MousePress(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove: return MouseMove(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
      // A left release ends the pan but still passes on.
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) dragChannel_ = -1;
      return false;
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      WheelAt(wheel->position().toPoint(), wheel->angleDelta().y());
      // The wheel is consumed even when no zoom changes.
      return true;
    }
    case QEvent::ContextMenu: {
      auto* request = static_cast<QContextMenuEvent*>(event);
      // The point is kept in window coordinates for the menu's triggered handlers.
      menuPoint_ = request->pos();
      menu_->popup(request->globalPos());  // not exec(): no event loop of the menu's own
      return true;
    }
    default: return false;
  }
}

void DisplayInteraction::EnterFullScreen() {
  QWidget* window = view_.display().Window();
  if (window == nullptr || fullScreen_) return;
  fullScreen_ = true;
  // The geometry and focus widget are kept so that LeaveFullScreen can restore both.
  formGeometry_ = window->geometry();
  formFocus_ = view_.window()->focusWidget();
  // Making the display window top level detaches it from the form, and Qt hides a widget whose
  // flags change, so it has to be shown again.
  window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  window->setFocusPolicy(Qt::StrongFocus);  // its keys: F11 and Esc bring the form back
  // The screen the form is on, asked for outright as well: without a window manager to honour
  // the full-screen state the window would keep the size it had.
  if (const QScreen* screen = view_.window()->screen()) window->setGeometry(screen->geometry());
  window->showFullScreen();
  window->activateWindow();
  window->setFocus();
}

void DisplayInteraction::LeaveFullScreen() {
  QWidget* window = view_.display().Window();
  if (window == nullptr || !fullScreen_) return;
  fullScreen_ = false;
  // Changing the flags hides the window again, so show() has to follow.
  window->setWindowFlags(Qt::Widget);  // a child of the form again
  window->setFocusPolicy(Qt::NoFocus);
  window->setGeometry(formGeometry_);
  window->show();
  view_.window()->activateWindow();
  if (formFocus_) formFocus_->setFocus();
}

void DisplayInteraction::ToggleHelp() {
  helpShown_ = !helpShown_;
  // An empty list clears the overlay.
  view_.display().SetHelp(helpShown_ ? ShortcutHelpLines() : QStringList());
}

void DisplayInteraction::SaveDisplaySnapshot() {
  DisplayManager& display = view_.display();
  DisplayManager::StampedPicture shown = display.StampedSnapshot();
  QString cameras;
  if (display.Layout() == kOnePane) {
    // With one pane, the channel at the top-left corner is the one shown.
    const int channel = ChannelAt(QPoint(0, 0));
    cameras = channel < 0 ? QString() : Two(CameraNumber(channel));
  } else {
    const int first = CameraNumber(0);
    // With four panes, the name covers the group's range: a first camera of 5 gives "05-08".
    cameras = Two(first) + QLatin1Char('-') + Two(first + 3);
  }
  SaveSnapshot(shown.picture, QStringLiteral("orvix-%1-cam%2").arg(ShownTimeText(shown.stamp), cameras));
}

int DisplayInteraction::CameraFor(std::optional<QPoint> at) const {
  DisplayManager& display = view_.display();
  if (at) return ChannelAt(*at);
  // With one pane, the shown camera is chosen; with four, the pane under the cursor, if the cursor
  // is inside the window; otherwise -1.
  if (display.Layout() == kOnePane) return ChannelAt(QPoint(0, 0));
  if (const QWidget* window = display.Window()) {
    const QPoint cursor = window->mapFromGlobal(QCursor::pos());
    if (window->rect().contains(cursor)) return ChannelAt(cursor);
  }
  return -1;
}

void DisplayInteraction::SaveCameraSnapshot(std::optional<QPoint> at) {
  DisplayManager& display = view_.display();
  const int channel = CameraFor(at);
  const QString stem = QStringLiteral("orvix-%1-cam%2")
                           .arg(ShownTimeText(display.StampedSnapshot().stamp), channel < 0 ? QStringLiteral("00")
                                                                                            : Two(CameraNumber(channel)));
  // With no camera, nothing is written; a failed result with the would-be path ending in "00" and
  // a reason is reported instead.
  if (channel < 0) {
    SnapshotResult none;
    none.path = QDir(snapshotFolder_).filePath(stem + QStringLiteral(".png"));
    none.why = QStringLiteral("no camera is under the mouse cursor");
    return SnapshotDone(none);
  }
  SaveSnapshot(display.CameraPicture(channel), stem);
}

void DisplayInteraction::SaveSnapshot(const QImage& picture, const QString& stem) {
  // Success or failure comes back through the callback into SnapshotDone.
  writer_.Save(picture, snapshotFolder_, stem, [this](const SnapshotResult& result) { SnapshotDone(result); });
}

void DisplayInteraction::SnapshotDone(const SnapshotResult& result) {
  // qobject_cast gives null when the status control is missing or not a label; the result is then
  // only logged.
  auto* status = qobject_cast<QLabel*>(view_.Control(control::kStatusText));
  if (result.saved) {
    qCInfo(lcUi) << "snapshot saved:" << result.path;
    if (status != nullptr) {
      status->setText(QStringLiteral("SNAPSHOT SAVED"));
      status->setToolTip(result.path);
    }
    return;
  }
  qCWarning(lcUi) << "snapshot not saved:" << result.path << "-" << result.why;
  if (status != nullptr) {
    status->setText(QStringLiteral("SNAPSHOT FAILED"));
    status->setToolTip(result.why);
  }
}

}  // namespace orvix
