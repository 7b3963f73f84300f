// Working with the video on the real window against the recorder simulator: double-click to
// one camera and back, zoom and pan, snapshots, full screen, the shortcut help and the context
// menu; and the shortcut keys, which put on the wire exactly what their buttons do. None of the
// work on the video itself sends anything.

#include <QContextMenuEvent>
#include <QDir>
#include <QImageReader>
#include <QMenu>
#include <QRegularExpression>
#include <QWheelEvent>

#include <string>
#include <vector>

#include "ui/status_texts.h"
#include "tests/support/log_capture.h"
#include "tests/viewer/request_log_fixture.h"
#include "ui/shortcut_table.h"
#include "ui/ui_log.h"

namespace orvix::test {
namespace {

using std::chrono::milliseconds;
using Texts = std::vector<std::string>;

// Pane centres in the display window (640 x 480, four panes of 320 x 240).
QPoint PaneCentre(int slot) { return QPoint(160 + 320 * (slot % 2), 120 + 240 * (slot / 2)); }

QImage Rgb32(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

class DisplayInteractionTest : public RequestLogTest {
 protected:
  void Connect() {
    StartWithLog();
    Type(control::kPasswordEdit, "1234");
    Click(control::kConnect);
    ASSERT_TRUE(PumpUntil([&] { return Status() == status::kConnectionSuccess; }, milliseconds(10000)));
    for (int slot = 0; slot < 4; ++slot) ASSERT_TRUE(WaitForMarker(2, slot, static_cast<uint32_t>(slot + 1)));
    // The pictures can show before the recorder's device answer has reached the form, which
    // enables the channel buttons.
    ASSERT_TRUE(PumpUntil([&] { return view().control().state() == ControlState::kLive && Enabled(5); },
                          milliseconds(10000)));
  }
  // Freezes the picture and waits until the pictures already on their way have been shown,
  // so that what is compared stays still.
  void Freeze() {
    Click(control::kFreeze);
    uint64_t last = view().session().decoder().Totals().pictures;
    auto since = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil(
        [&] {
          const uint64_t now = view().session().decoder().Totals().pictures;
          if (now != last) last = now, since = std::chrono::steady_clock::now();
          return std::chrono::steady_clock::now() - since > milliseconds(600);
        },
        milliseconds(15000)));
    view().setFocus();  // no edit's caret blinking in the grabs
  }

  QWidget* Display() { return view().display().Window(); }
  QImage Shown() { return view().display().Snapshot(); }
  DisplayInteraction& Interaction() { return *view().interaction(); }

  void DoubleClick(QPoint at) {
    QTest::mouseDClick(Display(), Qt::LeftButton, Qt::NoModifier, at);
    PumpUntil([&] { return !view().IsBusy(); });
  }
  void Wheel(QPoint at, int notches) {
    QWheelEvent wheel(QPointF(at), QPointF(Display()->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Display(), &wheel);
  }
  void Key(QKeyCombination keys) { QTest::keyClick(&view(), keys.key(), keys.keyboardModifiers()); }
  void KeyOf(VideoAction action) {
    for (const Shortcut& s : Shortcuts()) {
      if (s.action == action) return Key(s.keys);
    }
    FAIL() << "no key for the action";
  }

  QStringList Saved() const {
    return QDir(settingsDir_.filePath("snapshots")).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
  }
  // Waits for the status line to tell the end of the save that is under way.
  bool WaitForSave(const QString& status) {
    return PumpUntil([&] { return !Interaction().IsSaving() && Status() == status; }, milliseconds(10000));
  }
};

TEST_F(DisplayInteractionTest, DoubleClickShowsOneCameraAloneAndFourAgainSendingNothing) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  // One pane, exactly as the split and channel buttons make it, for each pane of two groups.
  ASSERT_EQ(RequestsOf([&] { Click(5); }), Texts{"REQ_LIVE_START group=1"});
  for (int slot : {2, 1}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(RequestsOf([&] { DoubleClick(PaneCentre(slot)); }), Texts{});
    EXPECT_EQ(view().display().Layout(), 1);
    EXPECT_TRUE(WaitForMarker(1, 0, static_cast<uint32_t>(5 + slot)));
    for (int n = 1; n <= 16; ++n) EXPECT_TRUE(Enabled(n)) << n;
    // Anywhere on the one pane: back to four.
    EXPECT_EQ(RequestsOf([&] { DoubleClick(QPoint(600, 40)); }), Texts{});
    EXPECT_EQ(view().display().Layout(), 2);
    for (int s = 0; s < 4; ++s) EXPECT_TRUE(WaitForMarker(2, s, static_cast<uint32_t>(5 + s)));
  }
}

TEST_F(DisplayInteractionTest, WheelZoomsThePaneUnderTheCursorDragPansAndResetsComeBackExactly) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  ASSERT_NO_FATAL_FAILURE(Freeze());
  const QImage whole = Shown();
  const QRect pane1(320, 0, 320, 240);
  const QRect others[] = {QRect(0, 0, 320, 480), QRect(320, 240, 320, 240)};
  Texts sent = RequestsOf([&] {
    // Zoomed in on the frozen picture around a point of pane 1: only that pane changes.
    Wheel(QPoint(400, 60), 3);
    const QImage zoomed = Shown();
    EXPECT_NE(zoomed.copy(pane1), whole.copy(pane1));
    for (const QRect& r : others) EXPECT_EQ(zoomed.copy(r), whole.copy(r));
    EXPECT_NEAR(view().display().ZoomOf(1).factor, 1.25 * 1.25 * 1.25, 1e-9);
    EXPECT_FALSE(PaneMarker(Rgb32(zoomed), 2, 1)) << "the camera's marker is magnified past reading";

    // Dragging moves the zoomed picture; a drag on a pane that is not zoomed does nothing.
    const double centreBefore = view().display().ZoomOf(1).centreX;
    QTest::mousePress(Display(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 60));
    QTest::mouseMove(Display(), QPoint(440, 100));
    QTest::mouseRelease(Display(), Qt::LeftButton, Qt::NoModifier, QPoint(440, 100));
    const QImage panned = Shown();
    EXPECT_NE(panned.copy(pane1), zoomed.copy(pane1));
    EXPECT_LT(view().display().ZoomOf(1).centreX, centreBefore) << "dragged right: more of the left shows";

    // A double-click on the zoomed pane takes the zoom back, not the pane to one.
    DoubleClick(QPoint(500, 100));
    EXPECT_EQ(view().display().Layout(), 2);
    EXPECT_EQ(Shown(), whole);

    // Esc takes back every zoom; zooming out past 1x is the whole picture.
    Wheel(PaneCentre(2), 4);
    Wheel(PaneCentre(3), 8);
    EXPECT_NE(Shown(), whole);
    KeyOf(VideoAction::kEscape);
    EXPECT_EQ(Shown(), whole);
    Wheel(PaneCentre(0), 2);
    Wheel(PaneCentre(0), -5);
    EXPECT_EQ(Shown(), whole);
  });
  EXPECT_EQ(sent, Texts{});
}

TEST_F(DisplayInteractionTest, SnapshotsSaveTheDisplayAndTheCameraWithoutOverwriting) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  ASSERT_NO_FATAL_FAILURE(Freeze());
  const DisplayManager::StampedPicture shown = view().display().StampedSnapshot();
  ASSERT_TRUE(shown.stamp);
  const QString time = QStringLiteral("%1%2%3-%4%5%6")
                           .arg(shown.stamp->year, 4, 10, QLatin1Char('0'))
                           .arg(shown.stamp->month, 2, 10, QLatin1Char('0'))
                           .arg(shown.stamp->day, 2, 10, QLatin1Char('0'))
                           .arg(shown.stamp->hour, 2, 10, QLatin1Char('0'))
                           .arg(shown.stamp->minute, 2, 10, QLatin1Char('0'))
                           .arg(shown.stamp->second, 2, 10, QLatin1Char('0'));
  const QDir folder(settingsDir_.filePath("snapshots"));
  Texts sent = RequestsOf([&] {
    // The display as shown, twice in the same shown second: the second file gets its own name.
    KeyOf(VideoAction::kSnapshotDisplay);
    ASSERT_TRUE(WaitForSave("SNAPSHOT SAVED"));
    KeyOf(VideoAction::kSnapshotDisplay);
    ASSERT_TRUE(WaitForSave("SNAPSHOT SAVED"));
    const QString first = "orvix-" + time + "-cam01-04.png";
    EXPECT_EQ(Saved().join(' ').toStdString(),
              ("orvix-" + time + "-cam01-04-1.png " + first).toStdString());
    const QImage file(folder.filePath(first));
    EXPECT_EQ(file.size(), QSize(640, 480));
    EXPECT_EQ(Rgb32(file), Rgb32(shown.picture)) << "titles, stamp and all";

    // The camera under a point at the stream's own size, nothing written over it.
    Interaction().SaveCameraSnapshot(PaneCentre(3));
    ASSERT_TRUE(WaitForSave("SNAPSHOT SAVED"));
    const QImage camera(folder.filePath("orvix-" + time + "-cam04.png"));
    const BitmapInfo frame = view().display().FrameHeader();
    EXPECT_EQ(camera.size(), QSize(frame.header.width / 2, std::abs(frame.header.height) / 2));
    EXPECT_EQ(Rgb32(camera), Rgb32(view().display().CameraPicture(3)));

    // In one pane the key saves the camera shown. The frozen picture shown anew carries no
    // stamp until the next frame: the name has the clock's time then.
    DoubleClick(PaneCentre(1));
    KeyOf(VideoAction::kSnapshotCamera);
    ASSERT_TRUE(WaitForSave("SNAPSHOT SAVED"));
    const QStringList one = Saved().filter(QRegularExpression("^orvix-\\d{8}-\\d{6}-cam02\\.png$"));
    ASSERT_EQ(one.size(), 1) << Saved().join(' ').toStdString();
    EXPECT_EQ(Rgb32(QImage(folder.filePath(one.front()))), Rgb32(view().display().CameraPicture(1)));
  });
  EXPECT_EQ(sent, Texts{});
  EXPECT_EQ(Saved().size(), 4);
}

TEST_F(DisplayInteractionTest, ASnapshotFolderThatCannotBeMadeFailsCleanly) {
  QFile blocker(settingsDir_.filePath("a-file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  snapshotFolder_ = settingsDir_.filePath("a-file/snapshots");  // a folder inside a file
  LogCapture log(lcUi());
  StartViewer();
  KeyOf(VideoAction::kSnapshotDisplay);
  ASSERT_TRUE(WaitForSave("SNAPSHOT FAILED"));
  EXPECT_EQ(log.Count("snapshot not saved"), 1u);
  EXPECT_FALSE(view().Control(control::kStatusText)->toolTip().isEmpty()) << "the reason is at hand";
  EXPECT_FALSE(QFileInfo::exists(snapshotFolder_));
}

TEST_F(DisplayInteractionTest, FullScreenShowsTheVideoAloneAndEscRestoresTheFormExactly) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  ASSERT_NO_FATAL_FAILURE(Freeze());
  const QImage form = frame_->grab().toImage();
  const QRect place = Display()->geometry();
  Texts sent = RequestsOf([&] {
    KeyOf(VideoAction::kFullScreen);
    PumpUntil([&] { return Shown().size() != QSize(640, 480); });
    EXPECT_TRUE(Display()->isWindow());
    EXPECT_EQ(Shown().size(), Display()->screen()->geometry().size());
    // The keys still reach the form from the video alone: the help and away again.
    const QImage big = Shown();
    QTest::keyClick(Display(), Qt::Key_F1);
    EXPECT_NE(Shown(), big);
    QTest::keyClick(Display(), Qt::Key_F1);
    EXPECT_EQ(Shown(), big);
    QTest::keyClick(Display(), Qt::Key_Escape);
    PumpUntil([&] { return Shown().size() == QSize(640, 480); });
  });
  EXPECT_EQ(sent, Texts{});
  EXPECT_FALSE(Display()->isWindow());
  EXPECT_EQ(Display()->geometry(), place);
  EXPECT_EQ(frame_->grab().toImage(), form);
  // F11 both ways.
  KeyOf(VideoAction::kFullScreen);
  EXPECT_TRUE(Display()->isWindow());
  QTest::keyClick(Display(), Qt::Key_F11);
  EXPECT_FALSE(Display()->isWindow());
  PumpUntil([&] { return Shown().size() == QSize(640, 480); });
  EXPECT_EQ(frame_->grab().toImage(), form);
}

TEST_F(DisplayInteractionTest, HelpAndContextMenuListEveryShortcut) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  ASSERT_NO_FATAL_FAILURE(Freeze());
  const QImage before = Shown();
  KeyOf(VideoAction::kHelp);
  const QImage help = Shown();
  EXPECT_NE(help.copy(220, 140, 200, 200), before.copy(220, 140, 200, 200)) << "the box at the centre";
  EXPECT_EQ(help.copy(0, 0, 640, 10), before.copy(0, 0, 640, 10));
  KeyOf(VideoAction::kHelp);
  EXPECT_EQ(Shown(), before);

  QContextMenuEvent request(QContextMenuEvent::Mouse, PaneCentre(2), Display()->mapToGlobal(PaneCentre(2)));
  QCoreApplication::sendEvent(Display(), &request);
  QMenu* menu = Interaction().Menu();
  ASSERT_TRUE(PumpUntil([&] { return menu->isVisible(); }));
  QStringList keys;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    keys << action->shortcut().toString();
    if (action->text() == "Unfreeze") {
      EXPECT_TRUE(action->isEnabled());
    }
    if (action->text() == "Live") {
      EXPECT_FALSE(action->isEnabled()) << "disabled in live mode, as its button";
    }
  }
  for (const Shortcut& s : Shortcuts()) {
    if (s.inMenu) {
      EXPECT_TRUE(keys.contains(QKeySequence(s.keys).toString())) << s.what;
    }
  }
  // Its camera entry saves the camera the menu was opened on.
  for (QAction* action : menu->actions()) {
    if (action->text() == "Save the camera") action->trigger();
  }
  menu->hide();
  ASSERT_TRUE(WaitForSave("SNAPSHOT SAVED"));
  ASSERT_EQ(Saved().size(), 1);
  EXPECT_TRUE(Saved().front().endsWith("-cam03.png")) << Saved().front().toStdString();
}

// Each key puts on the wire what a click on its button does, from the same state; the key of a
// disabled button does nothing, as a click on it does nothing.
TEST_F(DisplayInteractionTest, ShortcutKeysSendWhatTheirButtonsSend) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  struct Row {
    const char* name;
    int control;  // the button; its key is looked up in the table
    std::function<void()> before;
    Texts expected;
  };
  auto click = [this](int id) { return [this, id] { Click(id); }; };
  auto keyOf = [](int control) {
    for (const Shortcut& s : Shortcuts()) {
      if (s.command == control) return s.keys;
    }
    return QKeyCombination();
  };
  const Row rows[] = {
      {"cameras 5-8", 5, click(1), {"REQ_LIVE_START group=1"}},
      {"cameras 9-12", 9, click(1), {"REQ_LIVE_START group=2"}},
      {"cameras 13-16", 13, click(1), {"REQ_LIVE_START group=3"}},
      {"cameras 1-4", 1, click(5), {"REQ_LIVE_START group=0"}},
      {"one camera", control::kSplit1, click(control::kSplit4), {}},
      {"four cameras", control::kSplit4, click(control::kSplit1), {}},
      {"Freeze", control::kFreeze, click(control::kUnfreeze), {"REQ_LIVE_STOP"}},
      {"Unfreeze", control::kUnfreeze, click(control::kFreeze), {"REQ_LIVE_START group=0"}},
      {"Live, disabled in live mode", control::kLive, [] {}, {}},
      {"audio", control::kAudioCheck, [] {}, {}},
      {"Search", control::kSearch, click(control::kLive), {"REQ_LIVE_STOP"}},
      {"Freeze, disabled in search mode", control::kFreeze, [] {}, {}},
      {"Live from search", control::kLive, click(control::kSearch), {"REQ_LIVE_START group=0"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QKeyCombination keys = keyOf(row.control);
    ASSERT_NE(keys.key(), Qt::Key_unknown);
    row.before();
    const bool audioBefore = view().State().audioEnabled.load();
    const Texts byKey = RequestsOf([&] {
      Key(keys);
      PumpUntil([&] { return !view().IsBusy(); });
    });
    const int layoutByKey = view().display().Layout();
    EXPECT_EQ(view().State().audioEnabled.load(), row.control == control::kAudioCheck ? !audioBefore : audioBefore);
    row.before();
    const Texts byClick = RequestsOf([&] { Click(row.control); });
    EXPECT_EQ(byKey, row.expected);
    EXPECT_EQ(byClick, row.expected);
    EXPECT_EQ(view().display().Layout(), layoutByKey);
  }

  // Space plays a search result and pauses it; in live mode it does nothing.
  EXPECT_EQ(RequestsOf([&] { KeyOf(VideoAction::kPlayPause); }), Texts{});
  Click(control::kSearch);
  Click(control::kSearchTime);
  ASSERT_TRUE(PumpUntil([&] { return Enabled(control::kPlay); }, milliseconds(10000)));
  Texts play = RequestsOf([&] { KeyOf(VideoAction::kPlayPause); });
  // Playback goes on at once: the go-ahead at its first key frame may reach the recorder before
  // the closing fence.
  std::erase(play, std::string(kGoAheadText));
  ASSERT_EQ(play.size(), 1u);
  EXPECT_EQ(play.front().rfind("REQ_PLAY_START", 0), 0u) << play.front();
  EXPECT_TRUE(view().State().playbackRunning.load());
  KeyOf(VideoAction::kPlayPause);
  EXPECT_FALSE(view().State().playbackRunning.load());
  EXPECT_TRUE(Enabled(control::kPlay));

  // Typing in an edit keeps its keys.
  Type(control::kIdEdit, "fu1 ");
  EXPECT_EQ(Text(control::kIdEdit), "fu1 ");
  EXPECT_FALSE(view().State().playbackRunning.load());

  // Disconnect and Connect by their keys.
  Key(keyOf(control::kDisconnect));
  ASSERT_TRUE(PumpUntil([&] { return Enabled(control::kConnect) && !view().IsBusy(); }, milliseconds(10000)));
  Type(control::kIdEdit, "admin");
  Type(control::kPasswordEdit, "1234");
  Key(keyOf(control::kConnect));
  EXPECT_TRUE(PumpUntil([&] { return Status() == status::kConnectionSuccess; }, milliseconds(10000)));
}

}  // namespace
}  // namespace orvix::test
