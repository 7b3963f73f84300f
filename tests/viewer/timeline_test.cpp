// The recording's timeline on the real window against the recorder simulator: the strip shown
// by the pointer and by T, its marker and labels in the display's pixels, a click that asks
// the recorder for exactly the moment under it, zoom and pan that send nothing, Home and End;
// and what it learns of the recording, kept for the same recorder only.

#include <QFile>
#include <QInputDialog>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/command_table.h"
#include "tests/viewer/request_log_fixture.h"
#include "ui/export_dialog.h"
#include "ui/shortcut_table.h"
#include "ui/timeline_control.h"
#include "wire/calendar.h"
#include "wire/packed_date_time.h"

namespace orvix::test {
namespace {

using std::chrono::milliseconds;

class TimelineTest : public RequestLogTest {
 protected:
  void SetUp() override {
    cacheHome_ = settingsDir_.filePath("cache").toUtf8();
    qputenv("XDG_CACHE_HOME", cacheHome_);
  }
  void TearDown() override { qunsetenv("XDG_CACHE_HOME"); }

  void ConnectAndSearch() {
    StartWithLog();
    ConnectWith("1234");
    ASSERT_TRUE(WaitForPictures(3));
    Click(control::kSearch);
    ASSERT_TRUE(PumpUntil([&] { return view().SearchModeShown() && !view().IsBusy(); }, milliseconds(10000)));
    ASSERT_TRUE(PumpUntil([&] { return Timeline().scale().HasRecording(); }, milliseconds(10000)));
  }

  TimelineControl& Timeline() { return *view().timeline(); }
  QWidget* Display() { return view().display().Window(); }
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress || type == QEvent::MouseMove ? button : Qt::NoButton;
    QMouseEvent event(type, QPointF(at), QPointF(Display()->mapToGlobal(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(Display(), &event);
  }
  void ClickAt(QPoint at) {
    Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton);
  }
  void Wheel(QPoint at, int notches) {
    QWheelEvent wheel(QPointF(at), QPointF(Display()->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Display(), &wheel);
  }
  void KeyOf(VideoAction action, int amount = 0) {
    for (const Shortcut& s : Shortcuts()) {
      if (s.action == action && s.amount == amount) return QTest::keyClick(&view(), s.keys.key(), s.keys.keyboardModifiers());
    }
    FAIL() << "no key for the action";
  }
  // The recorder-time search the strip's moment (shown time) asks for.
  std::string SearchOf(int64_t shownSeconds) {
    PackedMoment m;
    PackDateTime(view().session().clock().ToRecorderTime(RecordFromSeconds(static_cast<uint32_t>(shownSeconds))),
                 m.date, m.time);
    return "REQ_SEARCH_TIME at=" + AtText(m.date, m.time);
  }
  static QPoint StripPoint(double fraction) {
    const QRect bar = TimelineStrip::Bar(TimelineStrip::Place(QSize(640, 480)));
    return QPoint(bar.left() + static_cast<int>(std::lround(fraction * bar.width())), bar.center().y());
  }
  Texts Requests(const std::function<void()>& command) {
    Texts sent = RequestsOf(command);
    std::erase(sent, std::string(kGoAheadText));
    return sent;
  }

  QByteArray cacheHome_;
};

TEST_F(TimelineTest, TheStripShowsOnThePointerAndAClickGoesToTheMomentUnderIt) {
  ConnectAndSearch();
  EXPECT_FALSE(Timeline().Shown());
  Mouse(QEvent::MouseMove, QPoint(320, 200));  // the upper three quarters: not yet
  EXPECT_FALSE(view().display().TimelineStripShown());
  Mouse(QEvent::MouseMove, QPoint(320, 430));
  ASSERT_TRUE(view().display().TimelineStripShown());

  // The widest zoom: a click at a fraction asks for first + f x (last - first), to the second,
  // and lands paused from search mode on a picture of that moment.
  const TimelineScale& scale = Timeline().scale();
  const int64_t first = scale.shownFrom(), last = scale.shownTo();
  const QPoint at = StripPoint(0.25);
  const std::optional<double> f = view().display().TimelineFractionAt(at);
  ASSERT_TRUE(f);
  const int64_t target = first + std::llround(*f * static_cast<double>(last - first));
  Texts sent = Requests([&] {
    ClickAt(at);
    ASSERT_TRUE(PumpUntil([&] { return view().control().state() == ControlState::kPaused; }, milliseconds(10000)));
    ASSERT_TRUE(PumpUntil([&] { return view().display().LastFrameTime().has_value(); }, milliseconds(10000)));
  });
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], "REQ_PLAY_STOP");
  EXPECT_EQ(sent[1], SearchOf(target));
  ASSERT_TRUE(PumpUntil(
      [&] { return std::abs(SecondsFromRecord(*view().display().LastFrameTime()) - target) <= 1; }, milliseconds(10000)));

  // The marker stands where the shown moment is, white over the bar; the labels are drawn.
  const int64_t shown = SecondsFromRecord(*view().display().LastFrameTime());
  const QImage picture = view().display().Snapshot().convertToFormat(QImage::Format_RGB32);
  const QRect place = TimelineStrip::Place(picture.size());
  const QRect bar = TimelineStrip::Bar(place);
  const int markerX = bar.left() + static_cast<int>(scale.FractionOf(shown) * bar.width());
  EXPECT_EQ(picture.pixel(markerX, bar.center().y()), qRgb(255, 255, 255));
  EXPECT_NE(picture.pixel(markerX + 6, bar.center().y()), qRgb(255, 255, 255));
  int lit = 0;
  for (int y = place.top(); y < bar.top(); ++y) {
    for (int x = place.left(); x <= place.right(); ++x) lit += qGray(picture.pixel(x, y)) > 200;
  }
  EXPECT_GT(lit, 20) << "the time marks' labels";

  // Zooming and panning the strip send nothing; the moment under the pointer stays there.
  const int64_t under = scale.MomentAt(*f);
  sent = Requests([&] {
    Wheel(at, 3);
    EXPECT_NEAR(static_cast<double>(scale.shownTo() - scale.shownFrom()), std::pow(0.8, 3) * (last - first), 2.0);
    EXPECT_NEAR(static_cast<double>(scale.MomentAt(*f)), static_cast<double>(under), 1.0);
    const int64_t before = scale.shownFrom();
    Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    Mouse(QEvent::MouseMove, at + QPoint(100, 0), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, at + QPoint(100, 0), Qt::LeftButton);
    EXPECT_LT(scale.shownFrom(), before) << "dragged right: earlier moments come into view";
    Wheel(QPoint(320, 120), 2);  // over the video: the picture's zoom, not the strip's
  });
  EXPECT_TRUE(sent.empty()) << sent.front();

  // It stays a while after the pointer leaves the lower quarter, then goes.
  Mouse(QEvent::MouseMove, QPoint(320, 100));
  EXPECT_TRUE(view().display().TimelineStripShown());
  EXPECT_TRUE(PumpUntil([&] { return !view().display().TimelineStripShown(); }, milliseconds(10000)));

  // T pins it; End goes to the last recorded moment.
  KeyOf(VideoAction::kTimeline);
  EXPECT_TRUE(view().display().TimelineStripShown());
  sent = Requests([&] {
    KeyOf(VideoAction::kRecordingEdge, 1);
    ASSERT_TRUE(PumpUntil([&] { return view().control().state() == ControlState::kPaused && !view().IsBusy(); },
                          milliseconds(10000)));
  });
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[1], SearchOf(scale.MomentAt(1.0)));
  Mouse(QEvent::MouseMove, QPoint(320, 100));
  KeyOf(VideoAction::kTimeline);
  EXPECT_FALSE(view().display().TimelineStripShown());
}

TEST_F(TimelineTest, AGapMetInPlaybackIsKeptForTheSameRecorderOnly) {
  ConnectAndSearch();
  // Played from three seconds before the simulator's gap, on over it.
  const int64_t gapStart = recorder_->recording().GapStart(), gapEnd = recorder_->recording().GapEnd();
  PackedMoment from;
  PackDateTime(RecordFromSeconds(static_cast<uint32_t>(gapStart - 3)), from.date, from.time);
  view().control().PlayFrom(from.date, from.time, 0);
  ASSERT_TRUE(PumpUntil([&] { return Timeline().knowledge().map().empty().Contains(gapStart + 60); }, milliseconds(20000)));
  EXPECT_EQ(Timeline().knowledge().map().empty().Within(gapStart - 10, gapEnd + 10),
            (std::vector<TimeSpans::Span>{{gapStart, gapEnd}}));
  EXPECT_TRUE(Timeline().knowledge().map().recorded().Contains(gapStart - 2));
  EXPECT_TRUE(Timeline().knowledge().map().recorded().Contains(gapEnd));

  // The next run against the same recorder knows it before playing anything.
  const uint16_t port = recorder_->port();
  frame_.reset();
  recorder_.reset();
  recorder::RecorderOptions again = Recorder16();
  again.port = port;
  StartWithLog(again);
  ConnectWith("1234");
  ASSERT_TRUE(PumpUntil([&] { return Timeline().knowledge().range().has_value(); }, milliseconds(10000)));
  EXPECT_TRUE(Timeline().knowledge().map().empty().Contains(gapStart + 60));

  // Another recorder (another port) starts with nothing known.
  frame_.reset();
  recorder_.reset();
  StartWithLog();
  ConnectWith("1234");
  ASSERT_TRUE(PumpUntil([&] { return Timeline().knowledge().range().has_value(); }, milliseconds(10000)));
  EXPECT_TRUE(Timeline().knowledge().map().empty().empty());
}

// Bookmarks are added with their note at the moment shown, kept in the data folder, listed,
// gone to and deleted; a span selected with Shift is what Export... proposes, exactly.
TEST_F(TimelineTest, BookmarksAreKeptListedAndDeletedAndASelectedSpanIsWhatExportProposes) {
  const QByteArray dataHome = settingsDir_.filePath("data").toUtf8();
  qputenv("XDG_DATA_HOME", dataHome);
  ConnectAndSearch();
  const int64_t first = Timeline().scale().shownFrom();
  PackedMoment m;
  PackDateTime(view().session().clock().ToRecorderTime(RecordFromSeconds(static_cast<uint32_t>(first + 7200))), m.date,
               m.time);
  view().control().PlayFrom(m.date, m.time, 0);
  // Until a picture of the moment played is shown, the live picture before is.
  ASSERT_TRUE(PumpUntil(
      [&] {
        return view().control().state() == ControlState::kPlaying && view().display().LastFrameTime() &&
               std::abs(SecondsFromRecord(*view().display().LastFrameTime()) - (first + 7200)) < 60;
      },
      milliseconds(10000)));
  QTest::keyClick(&view(), Qt::Key_Space);  // paused, so the moment shown stays
  ASSERT_TRUE(PumpUntil([&] { return view().control().state() == ControlState::kPaused; }, milliseconds(10000)));

  KeyOf(VideoAction::kBookmark);
  auto* note = view().findChild<QInputDialog*>("BOOKMARK NOTE");
  ASSERT_NE(note, nullptr);
  const int64_t shownThen = SecondsFromRecord(view().ShownMoment());
  note->setTextValue(QStringLiteral("van at the gate"));
  note->accept();
  ASSERT_EQ(Timeline().bookmarks().bookmarks().all().size(), 1u);
  const Bookmark& b = Timeline().bookmarks().bookmarks().all()[0];
  EXPECT_EQ(b.note, QStringLiteral("van at the gate"));
  EXPECT_EQ(b.moment, SecondsFromRecord(view().session().clock().ToRecorderTime(
                          RecordFromSeconds(static_cast<uint32_t>(shownThen)))));
  EXPECT_TRUE(Timeline().bookmarks().path().startsWith(QString::fromUtf8(dataHome)));
  EXPECT_TRUE(QFile::exists(Timeline().bookmarks().path()));

  KeyOf(VideoAction::kBookmarks);
  BookmarkListDialog* list = Timeline().bookmarkList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->list()->count(), 1);
  EXPECT_TRUE(list->list()->item(0)->text().endsWith(QStringLiteral("van at the gate")));
  Texts sent = Requests([&] {
    list->goToButton()->click();
    ASSERT_TRUE(PumpUntil([&] { return view().control().state() == ControlState::kPaused && !view().IsBusy(); },
                          milliseconds(10000)));
  });
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[1], SearchOf(shownThen));
  list->deleteButton()->click();
  EXPECT_EQ(list->list()->count(), 0);
  EXPECT_TRUE(Timeline().bookmarks().bookmarks().all().empty());

  // Shift+drag over the strip: the span between, which Export... proposes.
  KeyOf(VideoAction::kTimeline);
  ASSERT_TRUE(view().display().TimelineStripShown());
  const QPoint from = StripPoint(0.30), to = StripPoint(0.40);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), QPointF(Display()->mapToGlobal(from)), Qt::LeftButton,
                    Qt::LeftButton, Qt::ShiftModifier);
  QCoreApplication::sendEvent(Display(), &press);
  Mouse(QEvent::MouseMove, to, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton);
  ASSERT_TRUE(Timeline().Selection());
  const auto [selFrom, selTo] = *Timeline().Selection();
  EXPECT_EQ(selFrom, Timeline().scale().MomentAt(*view().display().TimelineFractionAt(from)));
  EXPECT_EQ(selTo, Timeline().scale().MomentAt(*view().display().TimelineFractionAt(to)));
  view().exports().StartExport();
  ExportDialog* dialog = nullptr;  // the dialogs have no meta-object of their own: by C++ type
  for (QDialog* d : view().findChildren<QDialog*>()) {
    if (auto* e = dynamic_cast<ExportDialog*>(d)) dialog = e;
  }
  ASSERT_NE(dialog, nullptr);
  const ExportAnswers proposed = dialog->Answers();
  EXPECT_EQ(SecondsFromRecord(proposed.from), selFrom);
  EXPECT_EQ(proposed.seconds, selTo - selFrom);
  dialog->reject();
  qunsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace orvix::test
