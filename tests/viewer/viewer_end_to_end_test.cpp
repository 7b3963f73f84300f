// The viewer as the operator drives it, against the recorder simulator: login outcomes, live
// video in the right panes, group change, split, freeze, search by typed time and by slider,
// play and pause, back to live, reconnect, and Exit's settings.

#include <QFile>
#include <QSettings>
#include <QTimer>

#include "wire/packed_date_time.h"
#include "ui/status_texts.h"
#include "ui/date_stepping.h"
#include "tests/viewer/viewer_fixture.h"
#include "ui/skin_notify_event.h"
#include "tools/recorder/recorder_time.h"

namespace orvix::test {
namespace {

using std::chrono::milliseconds;

TEST_F(ViewerTest, WrongPasswordIsShownAndDisconnectLeadsOut) {
  StartViewer();
  ConnectWith("4321");
  EXPECT_EQ(Status(), "ERR WRONG PASSWORD.");
  ASSERT_TRUE(PumpUntil([&] { return view().OpenMessageBoxes().size() == 1; }));
  EXPECT_EQ(view().OpenMessageBoxes()[0], "ERR WRONG PASSWORD.");
  EXPECT_EQ(view().session().decoder().Totals().pictures, 0u);
  // The refusal has already given the link up; Disconnect closes the refusal's box.
  Click(control::kDisconnect);
  EXPECT_EQ(Status(), status::kDisconnected);
  EXPECT_FALSE(view().session().connection().HasWorkers());
  EXPECT_TRUE(view().OpenMessageBoxes().empty());
  EXPECT_TRUE(Enabled(control::kConnect));
}

TEST_F(ViewerTest, MissingAddressAsksForIt) {
  StartViewer();
  Type(control::kAddressEdit, "");
  ConnectWith("1234");
  EXPECT_EQ(Status(), status::kConnectionFailure);
  ASSERT_EQ(view().OpenMessageBoxes().size(), 1u);
  EXPECT_EQ(view().OpenMessageBoxes()[0], status::kInsertAddress);
}

TEST_F(ViewerTest, LiveSearchPlayPauseAndBackToLive) {
  // The search below steps the minute of the first recorded moment up by one. The form's step
  // wraps within its field, so a first moment in minute 59 would be searched an hour too early,
  // before the recording: the recorder's clock starts mid-hour, not at the machine's.
  recorder::RecorderOptions options = Recorder16();
  options.clockStart = recorder::ParseMoment("2026-03-10T12:30:20");
  ASSERT_TRUE(options.clockStart);
  StartViewer(options);
  ConnectWith("1234");
  ASSERT_EQ(Status(), status::kConnectionSuccess);
  ASSERT_TRUE(WaitForPictures(5));

  // Four cameras of group 1, each in its pane, right side up.
  if (qEnvironmentVariableIsSet("ORVIX_VIEWER_GRAB")) frame_->grab().save(qEnvironmentVariable("ORVIX_VIEWER_GRAB"));
  for (int slot = 0; slot < 4; ++slot) {
    ASSERT_TRUE(WaitForMarker(2, slot, static_cast<uint32_t>(slot + 1))) << "pane " << slot;
  }
  const auto before = Marker(2, 0);
  ASSERT_TRUE(WaitForPictures(5));
  const auto after = Marker(2, 0);
  ASSERT_TRUE(before && after);
  EXPECT_GT(after->frame, before->frame) << "the picture must move on";

  // Camera 7 asks for the second group; one pane then shows camera 7 alone.
  Click(7);
  for (int slot = 0; slot < 4; ++slot) EXPECT_TRUE(WaitForMarker(2, slot, static_cast<uint32_t>(slot + 5)));
  Click(control::kSplit1);
  EXPECT_TRUE(WaitForMarker(1, 0, 5));
  Click(7);
  EXPECT_TRUE(WaitForMarker(1, 0, 7));
  Click(control::kSplit4);
  EXPECT_TRUE(WaitForMarker(2, 3, 8));

  // Freeze stops the picture; Unfreeze brings it back.
  Click(control::kFreeze);
  PumpFor(milliseconds(500));
  const uint64_t frozenAt = view().session().decoder().Totals().pictures;
  PumpFor(milliseconds(600));
  EXPECT_EQ(view().session().decoder().Totals().pictures, frozenAt);
  Click(control::kUnfreeze);
  EXPECT_TRUE(WaitForPictures(5));

  // Search at the typed time: a minute after the first recording.
  Click(control::kSearch);
  EXPECT_FALSE(Enabled(control::kSearch));
  ASSERT_TRUE(Enabled(control::kYearEdit));
  view().Control(control::kMinuteEdit)->setFocus();
  PumpFor(milliseconds(20));
  const QString minute = Text(control::kMinuteEdit);
  Click(control::kTimeUp);
  EXPECT_EQ(Text(control::kMinuteEdit).toInt(), (minute.toInt() + 1) % 60);
  Click(control::kSearchTime);
  ASSERT_TRUE(PumpUntil([&] { return Status() == status::kSuccess; }, milliseconds(10000))) << Status().toStdString();
  EXPECT_TRUE(Enabled(control::kPlay));

  // Play: recorded pictures, with go-aheads at key frames.
  const uint64_t goAheadsBefore = view().session().decoder().Totals().goAheads;
  Click(control::kPlay);
  ASSERT_TRUE(WaitForPictures(25));
  EXPECT_GT(view().session().decoder().Totals().goAheads, goAheadsBefore);
  const auto played = Marker(2, 0);
  ASSERT_TRUE(played.has_value());
  EXPECT_TRUE(played->recorded);
  EXPECT_NE(played->seconds, 0u) << "a recorded picture carries its recorded moment";

  // Pause: no more go-aheads, and the picture stops once what was allowed has been shown.
  Click(control::kPause);
  PumpFor(milliseconds(1200));
  const uint64_t goAheadsPaused = view().session().decoder().Totals().goAheads;
  const uint64_t picturesPaused = view().session().decoder().Totals().pictures;
  PumpFor(milliseconds(800));
  EXPECT_EQ(view().session().decoder().Totals().goAheads, goAheadsPaused);
  EXPECT_EQ(view().session().decoder().Totals().pictures, picturesPaused);
  Click(control::kPlay);
  EXPECT_TRUE(WaitForPictures(10));

  // The slider jumps to the middle of the recording.
  Click(control::kPause);
  const RecordRange range = view().session().dispatcher().LastRecordRange();
  DateTimeRecord first{}, last{};
  UnpackDateTime(range.firstDate, range.firstTime, first);
  UnpackDateTime(range.lastDate, range.lastTime, last);
  const DateTimeRecord middle = TimeAtSliderPosition(first, last, 50);
  // Delivered at once: the answer may come back within the next turn of the event loop.
  SkinNotifyEvent drop(WM_SKINSLIDER_DROP, control::kSlider, 50);
  QCoreApplication::sendEvent(&view(), &drop);
  ASSERT_FALSE(Enabled(control::kSearchTime));
  ASSERT_TRUE(PumpUntil([&] { return Enabled(control::kSearchTime) && Enabled(control::kPlay); }, milliseconds(10000)));
  EXPECT_EQ(Status(), status::kSuccess);
  EXPECT_EQ(Text(control::kDayEdit).toInt(), middle.day);
  EXPECT_EQ(Text(control::kHourEdit).toInt(), middle.hour);

  // Back to live: group 1 again, live pictures.
  Click(control::kLive);
  EXPECT_TRUE(WaitForMarker(2, 0, 1));
  const auto live = Marker(2, 0);
  ASSERT_TRUE(live.has_value());
  EXPECT_FALSE(live->recorded);

  // Disconnect and connect again.
  Click(control::kDisconnect);
  EXPECT_EQ(Status(), status::kDisconnected);
  EXPECT_FALSE(view().session().connection().HasWorkers());
  ConnectWith("1234");
  EXPECT_EQ(Status(), status::kConnectionSuccess);
  EXPECT_TRUE(WaitForPictures(5));
}

// Entering search keeps its pause as a timed step: the form goes on drawing through it, and a
// command given meanwhile waits for the step and then runs, as on a form busy until then.
TEST_F(ViewerTest, CommandGivenWhileEnteringSearchRunsAfterIt) {
  StartViewer();
  ConnectWith("1234");
  ASSERT_TRUE(WaitForPictures(5));
  view().OnCommand(control::kSearch);
  EXPECT_TRUE(view().IsBusy());
  EXPECT_FALSE(Enabled(control::kLive)) << "search mode comes after the pause";
  view().OnCommand(control::kLive);  // the operator is quicker than the pause
  EXPECT_FALSE(Enabled(control::kYearEdit)) << "Live waits for the step before it";
  ASSERT_TRUE(PumpUntil([&] { return !view().IsBusy(); }));
  // Search ran first, then Live: the form is back in live mode and pictures flow again.
  EXPECT_TRUE(Enabled(control::kSearch));
  EXPECT_FALSE(Enabled(control::kLive));
  EXPECT_FALSE(Enabled(control::kYearEdit));
  EXPECT_EQ(view().State().streamMode.load(), kStreamLive);
  EXPECT_TRUE(WaitForPictures(5));
}

TEST_F(ViewerTest, ExitWritesTheSettingsWithoutThePassword) {
  StartViewer();
  ConnectWith("1234");
  Click(control::kExit);
  EXPECT_TRUE(PumpUntil([&] { return !frame_->isVisible(); }));
  EXPECT_FALSE(view().session().connection().HasWorkers());
  QFile file(settingsDir_.filePath("info.ini"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_TRUE(text.contains("[system]"));
  EXPECT_TRUE(text.contains("ip=127.0.0.1"));
  EXPECT_TRUE(text.contains("port=" + QByteArray::number(recorder_->port())));
  EXPECT_TRUE(text.contains("id=admin"));
  EXPECT_FALSE(text.contains("1234"));
}

TEST_F(ViewerTest, DebugKeyAsksOnceThenSwitchesOffWithoutAsking) {
  StartViewer();
  ConnectWith("1234");
  auto answer = [](QMessageBox::StandardButton button) {
    QTimer::singleShot(100, [button] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        EXPECT_EQ(box->text(), "Debug On?");
        box->button(button)->click();
      }
    });
  };
  QLineEdit* edit = qobject_cast<QLineEdit*>(view().Control(control::kIdEdit));
  edit->setFocus();
  answer(QMessageBox::No);
  QTest::keyClick(edit, Qt::Key_QuoteLeft);
  EXPECT_FALSE(view().control().debugMode());
  answer(QMessageBox::Yes);
  QTest::keyClick(edit, Qt::Key_QuoteLeft);
  EXPECT_TRUE(view().control().debugMode());
  QTest::keyClick(edit, Qt::Key_QuoteLeft);  // no box this time
  EXPECT_FALSE(view().control().debugMode());
  EXPECT_EQ(edit->text(), "admin") << "the key never reaches the edit";
}

}  // namespace
}  // namespace orvix::test
