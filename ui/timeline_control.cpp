/*
 * Drives the recording timeline strip over the video in search mode. It learns the recorded range
 * and spans from the recorder control's outcomes, opens the recorder's bookmarks once that range
 * is known, and watches the video window's mouse through an event filter. Hover, press, drag,
 * release and wheel decide whether the strip is wanted and move, zoom or select on its time scale.
 * Update then builds the strip content in shown time and hands it to the display. Map spans and
 * bookmarks hold recorder seconds and are turned into shown seconds one by one through the session
 * clock.
 */
#include "ui/timeline_control.h"

#include <QEvent>
#include <QInputDialog>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <variant>

#include "ui/orvix_view.h"
#include "ui/ui_log.h"
#include "wire/calendar.h"

namespace orvix {
namespace {

// One wheel notch in angleDelta units; the zoom is raised to angle/120, so half a notch zooms by
// the square root of a full notch.
constexpr int kWheelNotch = 120;
constexpr int kDragThresholdPixels = 3;  // less is a click that trembled
constexpr int kMarkLabelPixels = 60;     // room for a time mark's label

}  // namespace

TimelineControl::TimelineControl(OrvixView& view) : view_(view), knowledge_(view.session()) {
  // The listener handle is kept so the destructor can remove it before this object goes away.
  listener_ = view_.control().AddListener([this](const ControlOutcome& o) { OnOutcome(o); });
  hideTimer_.setSingleShot(true);
  hideTimer_.setInterval(kHideAfterMs);
  // When the hide delay ends, Update finds the timer inactive and hides the strip unless it is
  // hovered, pressed or pinned.
  connect(&hideTimer_, &QTimer::timeout, this, [this] { Update(); });
  learnTimer_.setInterval(kLearnEveryMs);
  connect(&learnTimer_, &QTimer::timeout, this, [this] { Learn(); });
  // Runs from construction on; Learn redraws only when new played time was taken and the strip is
  // up.
  learnTimer_.start();
  if (QWidget* window = view_.display().Window()) {
    window->setMouseTracking(true);  // the pointer's place without a button held
    window->installEventFilter(this);
  }
}

TimelineControl::~TimelineControl() {
  view_.control().RemoveListener(listener_);
  // Window() can give null; the filter is removed only from a window that is there.
  if (QWidget* window = view_.display().Window()) window->removeEventFilter(this);
}

// Recorder seconds become shown seconds through a calendar record and the session clock;
// ToRecorder goes the other way.
int64_t TimelineControl::ToShown(int64_t recorderSeconds) const {
  return SecondsFromRecord(
      view_.session().clock().ToShownTime(RecordFromSeconds(static_cast<uint32_t>(recorderSeconds))));
}

int64_t TimelineControl::ToRecorder(int64_t shownSeconds) const {
  return SecondsFromRecord(
      view_.session().clock().ToRecorderTime(RecordFromSeconds(static_cast<uint32_t>(shownSeconds))));
}

void TimelineControl::OnOutcome(const ControlOutcome& outcome) {
  const bool learned = knowledge_.OnOutcome(outcome);
  // The bookmarks are opened once per link, for the login address and port, when a record range
  // arrives; an open list is refilled.
  if (std::holds_alternative<outcome::RecordRangeKnown>(outcome) && !bookmarks_.IsOpen()) {
    const RecorderControl::LoginFields& fields = view_.control().loginFields();
    bookmarks_.Open(QString::fromStdString(fields.address), static_cast<uint16_t>(fields.port));
    if (list_) list_->Show(bookmarks_.bookmarks());
  } else if (std::holds_alternative<outcome::LinkDown>(outcome)) {
    // A lost link closes the bookmarks and drops the selection and the list, which belong to that
    // recorder.
    bookmarks_.Close();
    selection_.reset();
    if (list_) list_->close();
  }
  if (std::holds_alternative<outcome::SearchModeEntered>(outcome)) {
    inSearch_ = true;
  } else if (std::holds_alternative<outcome::LiveModeEntered>(outcome) ||
             std::holds_alternative<outcome::LinkDown>(outcome)) {
    inSearch_ = false;
  }
  // The scale is set only when the knowledge reports a change and a range exists, with both ends
  // turned into shown time.
  if (const auto range = knowledge_.range(); learned && range) {
    scale_.SetRecording(ToShown(range->first), ToShown(range->second));
  }
  Update();
}

void TimelineControl::Learn() {
  if (knowledge_.TakePlayed() && shown_) Update();
}

// Without search mode or a recording the strip is never wanted. A pin, once set, decides alone;
// otherwise hovering, the hide delay or a press keeps it up.
bool TimelineControl::Wanted() const {
  if (!inSearch_ || !scale_.HasRecording()) return false;
  if (pinned_) return *pinned_;
  return hovering_ || hideTimer_.isActive() || pressedAt_.has_value();
}

void TimelineControl::Update() {
  shown_ = Wanted();
  if (!shown_) {
    view_.display().SetTimelineStrip(std::nullopt);
    return;
  }
  TimelineStripContent c;
  c.from = scale_.shownFrom();
  c.to = scale_.shownTo();
  const QWidget* window = view_.display().Window();
  // Without a window, the mark step is worked out for 640 pixels.
  const int width = window ? window->width() : 640;
  c.markStep = scale_.MarkStep(width, kMarkLabelPixels);
  // The map is in recorder time; the strip in shown time. Spans are turned over one by one,
  // so a change of daylight saving inside the span moves each to its own side of it.
  const RecordingMap& map = knowledge_.map();
  const auto shown = [&](const TimeSpans& spans) {
    std::vector<TimelineStripContent::Span> out;
    for (const TimeSpans::Span& s : spans.spans()) {
      const int64_t from = ToShown(s.from), to = ToShown(s.to);
      // Example: with the strip at 150..300, a span 100..200 is clipped to 150..200, and a span
      // wholly outside is dropped.
      if (to <= c.from || from >= c.to) continue;
      out.emplace_back(std::max(from, c.from), std::min(to, c.to));
    }
    return out;
  };
  c.recorded = shown(map.recorded());
  c.empty = shown(map.empty());
  // Bookmarks are not clipped; each goes over as its shown moment.
  for (const Bookmark& b : bookmarks_.bookmarks().all()) c.bookmarks.push_back(ToShown(b.moment));
  c.selection = selection_;
  view_.display().SetTimelineStrip(c);
}

void TimelineControl::TogglePinned() {
  // The pin takes the opposite of what is shown now, so a shown strip is pinned hidden and a
  // hidden one pinned shown; nothing here clears it.
  pinned_ = !shown_;
  Update();
}

void TimelineControl::GoToEdge(bool last) {
  if (!inSearch_ || !scale_.HasRecording()) return;
  GoToShown(last ? scale_.MomentAt(1.0) : scale_.MomentAt(0.0));
}

void TimelineControl::GoToFraction(double fraction) { GoToShown(scale_.MomentAt(fraction)); }

void TimelineControl::GoToShown(int64_t shownSeconds) {
  view_.GoToMoment(RecordFromSeconds(static_cast<uint32_t>(shownSeconds)));
}

void TimelineControl::Hover(QPoint at) {
  const QWidget* window = view_.display().Window();
  // Example: in a window 400 high, the pointer counts as over the strip from y 300 down.
  const bool lowerQuarter = window && at.y() >= window->height() * 3 / 4;
  if (lowerQuarter == hovering_) return;
  hovering_ = lowerQuarter;
  // Leaving the band starts the hide delay, so the strip stays a moment after the pointer moves
  // up.
  if (!hovering_) hideTimer_.start();
  Update();
}

void TimelineControl::LeaveVideo() {
  if (!hovering_) return;
  hovering_ = false;
  hideTimer_.start();
  Update();
}

bool TimelineControl::Press(QPoint at, Qt::KeyboardModifiers modifiers) {
  // A press counts only on a shown strip; anywhere else it is left to the video.
  const std::optional<double> f = shown_ ? view_.display().TimelineFractionAt(at) : std::nullopt;
  if (!f) return false;
  pressedAt_ = at;
  dragFrom_ = at;
  dragged_ = false;
  selecting_ = (modifiers & Qt::ShiftModifier) != 0;
  // Shift anchors a selection at the pressed moment instead of panning.
  if (selecting_) selectionAnchor_ = scale_.MomentAt(*f);
  return true;
}

bool TimelineControl::Drag(QPoint at) {
  if (!pressedAt_) return false;
  // A move under three pixels sideways still counts as a click, yet the event is taken so the
  // video does not act on it.
  if (!dragged_ && std::abs(at.x() - pressedAt_->x()) < kDragThresholdPixels) return true;
  dragged_ = true;
  if (selecting_) {
    // The span between where the drag began and the pointer, whichever way it goes.
    const std::optional<double> f = view_.display().TimelineFractionAt(QPoint(at.x(), pressedAt_->y()));
    // The pointer is measured at the press's height, so leaving the strip upward keeps selecting;
    // beyond either end it snaps to 0 or 1.
    const int64_t m = scale_.MomentAt(f.value_or(at.x() < pressedAt_->x() ? 0.0 : 1.0));
    selection_ = std::pair{std::min(*selectionAnchor_, m), std::max(*selectionAnchor_, m)};
    // A selection of zero length is no selection.
    if (selection_->second == selection_->first) selection_.reset();
    Update();
    return true;
  }
  const std::optional<double> now = view_.display().TimelineFractionAt(QPoint(at.x(), pressedAt_->y()));
  const std::optional<double> before = view_.display().TimelineFractionAt(QPoint(dragFrom_.x(), pressedAt_->y()));
  if (now && before && *now != *before) {
    // The pan uses the change since the last move, not since the press, so each move adds only its
    // own step.
    scale_.Pan(*before - *now);  // the strip follows the pointer
    Update();
  }
  dragFrom_ = at;
  return true;
}

bool TimelineControl::Release(QPoint at) {
  if (!pressedAt_) return false;
  const bool click = !dragged_;
  const QPoint pressed = *pressedAt_;
  pressedAt_.reset();
  // A click without Shift goes to the moment under the pointer, a Shift+click clears the
  // selection, and a drag just ends.
  if (click && selecting_) {
    selection_.reset();  // a Shift+click takes the selection away
  } else if (click) {
    if (const std::optional<double> f = view_.display().TimelineFractionAt(QPoint(at.x(), pressed.y()))) {
      GoToFraction(*f);
    }
  }
  Update();
  return true;
}

bool TimelineControl::Wheel(QPoint at, int angle) {
  if (!shown_ || angle == 0) return false;
  const std::optional<double> f = view_.display().TimelineFractionAt(at);
  if (!f) return false;  // over the video the wheel zooms the picture
  // Example: an angle of 240 zooms by kZoomPerNotch squared around the fraction under the pointer.
  scale_.ZoomAround(*f, std::pow(kZoomPerNotch, static_cast<double>(angle) / kWheelNotch));
  Update();
  return true;
}

bool TimelineControl::eventFilter(QObject* watched, QEvent* event) {
  // Events of any other object go on to the base filter.
  if (watched != view_.display().Window()) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseMove: {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      Hover(at);
      // Hover runs on every move; the move is taken only while a press on the strip is going on.
      return Drag(at);
    }
    // Leave is never taken, so the window still sees it.
    case QEvent::Leave: LeaveVideo(); return false;
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // Only left presses on the strip are taken.
      return mouse->button() == Qt::LeftButton && Press(mouse->position().toPoint(), mouse->modifiers());
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      return mouse->button() == Qt::LeftButton && Release(mouse->position().toPoint());
    }
    case QEvent::MouseButtonDblClick:
      // On the strip a double click is two clicks, never one camera alone.
      return shown_ && view_.display().TimelineFractionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      // Only the vertical wheel angle zooms.
      return Wheel(wheel->position().toPoint(), wheel->angleDelta().y());
    }
    default: return false;
  }
}

void TimelineControl::AddBookmark() {
  if (!inSearch_ || !bookmarks_.IsOpen()) return;
  // The moment and group shown when B was pressed, whatever plays while the note is typed.
  const int64_t moment = ToRecorder(SecondsFromRecord(view_.ShownMoment()));
  const uint32_t group = view_.control().channelGroup();
  auto* ask = new QInputDialog(&view_);
  ask->setObjectName(QStringLiteral("BOOKMARK NOTE"));
  ask->setAttribute(Qt::WA_DeleteOnClose);
  ask->setWindowTitle(QStringLiteral("Bookmark"));
  ask->setLabelText(QStringLiteral("Note (optional):"));
  connect(ask, &QInputDialog::textValueSelected, this, [this, moment, group](const QString& note) {
    if (!bookmarks_.IsOpen()) return;  // the link went down meanwhile
    // Add tells whether the file was written; the list and the strip are refreshed either way.
    BookmarksChanged(bookmarks_.Add({moment, group, note}));
  });
  ask->open();  // no event loop of its own: the video goes on
}

void TimelineControl::ShowBookmarks() {
  if (!bookmarks_.IsOpen()) return;
  // The list is made on first use and reused afterwards; it deletes itself when closed.
  if (!list_) {
    list_ = new BookmarkListDialog(&view_, {[this](const Bookmark& b) { return Describe(b); },
                                            [this](size_t i) {
                                              // An index beyond the current bookmarks is ignored.
                                              if (i < bookmarks_.bookmarks().all().size()) {
                                                GoToShown(ToShown(bookmarks_.bookmarks().all()[i].moment));
                                              }
                                            },
                                            [this](size_t i) { BookmarksChanged(bookmarks_.RemoveAt(i)); }});
    list_->setAttribute(Qt::WA_DeleteOnClose);
  }
  list_->Show(bookmarks_.bookmarks());
  list_->show();
  list_->raise();
}

QString TimelineControl::Describe(const Bookmark& b) const {
  const DateTimeRecord t = RecordFromSeconds(static_cast<uint32_t>(ToShown(b.moment)));
  // Example: group 2 gives Cameras 9-12; group 5 gives 5 % 4 = 1, so Cameras 5-8.
  const int first = static_cast<int>(b.group % 4) * 4 + 1;
  QString line = QStringLiteral("%1   Cameras %2-%3").arg(DisplayManager::StampText(t)).arg(first).arg(first + 3);
  if (!b.note.isEmpty()) line += QStringLiteral("   ") + b.note;
  return line;
}

void TimelineControl::BookmarksChanged(bool saved) {
  // A failed save shows on the status line, and the bookmarks stay in memory.
  if (!saved) {
    view_.SetStatusText(QStringLiteral("BOOKMARK NOT SAVED"));
    qCWarning(lcUi) << "bookmarks not saved in" << bookmarks_.path() << "; they are kept until the link goes down";
  }
  if (list_) list_->Show(bookmarks_.bookmarks());
  Update();
}

std::vector<ExportChapter> TimelineControl::ChaptersWithin(int64_t from, int64_t to) const {
  std::vector<ExportChapter> out;
  // Each bookmark in the recorder-time span becomes a chapter at its recorder moment, with its
  // note as UTF-8.
  for (const Bookmark& b : bookmarks_.bookmarks().Within(from, to)) out.push_back({b.moment, b.note.toStdString()});
  return out;
}

}  // namespace orvix
