// Staying up by itself on the real form against the recorder simulator: the video watchdog's
// "NO VIDEO" over a picture that stopped while the link stayed open, and never after Freeze or
// Pause, in search mode before Play or while a connection is being set up; and a reconnect
// that gives back what the operator had (live group and split, or search mode at the last
// moment shown), or stops at once when the operator takes over.

#include <QSettings>

#include "ui/status_texts.h"
#include "tests/viewer/viewer_fixture.h"
#include "wire/message_ids.h"
#include "wire/requests.h"

namespace orvix::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr QRect kDisplayArea(14, 48, 640, 480);

// Pixels of the mark's own red in the middle band of the display, where the mark goes.
int RedPixelsInTheMiddle(const QImage& window) {
  const QImage display = window.copy(kDisplayArea).convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int y = display.height() * 7 / 16; y < display.height() * 9 / 16; ++y) {
    for (int x = 0; x < display.width(); ++x) {
      n += display.pixel(x, y) == (DisplayOverlay::kNoVideoColour | 0xFF000000u);
    }
  }
  return n;
}

class StayUpTest : public ViewerTest {
 protected:
  void WriteSettings(const std::map<QString, QString>& values) {
    QSettings file(settingsDir_.filePath("info.ini"), QSettings::IniFormat);
    for (const auto& [key, value] : values) file.setValue("system/" + key, value);
    file.sync();
  }
  // The form's clock, stepped by hand.
  void UseOwnClock() {
    clock_ = [this] { return now_; };
  }
  int RedMark() { return RedPixelsInTheMiddle(frame_->grab().toImage()); }
  Reconnector& reconnector() { return view().control().reconnector(); }

  Clock::time_point now_ = Clock::now();
};

// The recorder stops sending for 4.5 s while the link stays open: within the 3 s limit and one
// look, "NO VIDEO" is in the status field and written over the last picture; when pictures
// come again both go and the status field shows what it did before.
TEST_F(StayUpTest, NoVideoWhileTheRecorderStallsAndClearsWhenPicturesResume) {
  recorder::RecorderOptions o = Recorder16();
  o.faults.stallAfterRecords = 60;
  o.faults.stallForMs = 4500;
  StartViewer(o);
  ConnectWith("1234");
  ASSERT_EQ(Status(), status::kConnectionSuccess);
  ASSERT_TRUE(WaitForPictures(5));
  EXPECT_LT(RedMark(), 50);

  // The stall begins once the 60th record is out; the mark follows within the limit and a
  // look after the last picture.
  uint64_t last = 0;
  Clock::time_point lastAt = Clock::now();
  ASSERT_TRUE(PumpUntil(
      [&] {
        const uint64_t n = view().session().decoder().Totals().pictures;
        if (n != last) last = n, lastAt = Clock::now();
        return view().stayUp().NoVideoShown();
      },
      milliseconds(10000)));
  EXPECT_LT(Clock::now() - lastAt, seconds(3) + milliseconds(250) + milliseconds(300));
  EXPECT_EQ(Status(), status::kNoVideo);
  ASSERT_TRUE(PumpUntil([&] { return RedMark() > 200; }));

  ASSERT_TRUE(PumpUntil([&] { return !view().stayUp().NoVideoShown(); }, milliseconds(6000)));
  EXPECT_EQ(Status(), status::kConnectionSuccess);
  ASSERT_TRUE(WaitForPictures(5));
  EXPECT_TRUE(PumpUntil([&] { return RedMark() < 50; }));
  EXPECT_TRUE(WaitForMarker(2, 0, 1)) << "the live picture is whole again";
}

// Pictures are not due after Freeze, after Pause, in search mode before Play, or while a
// connection is set up: however long nothing comes, the watchdog keeps still. Unfreeze makes
// them due again, so a recorder that sends nothing then is told.
TEST_F(StayUpTest, NoVideoNeverAfterFreezePauseSearchOrDuringSetUp) {
  UseOwnClock();
  recorder::RecorderOptions o = Recorder16();
  o.faults.loginDelayMs = 600;
  StartViewer(o);
  auto longWait = [&] {
    now_ += seconds(30);
    view().stayUp().LookAtVideo();
    return !view().stayUp().NoVideoShown();
  };

  Type(control::kPasswordEdit, "1234");
  Click(control::kConnect);
  ASSERT_TRUE(PumpUntil([&] { return view().session().connection().IsEstablished(); }));
  EXPECT_TRUE(longWait()) << "during the login";
  ASSERT_TRUE(PumpUntil([&] { return Status() == status::kConnectionSuccess; }));
  ASSERT_TRUE(WaitForPictures(3));

  Click(control::kFreeze);
  PumpFor(milliseconds(300));
  EXPECT_TRUE(longWait()) << "after Freeze";

  Click(control::kSearch);
  EXPECT_TRUE(longWait()) << "in search mode";
  Click(control::kSearchTime);
  ASSERT_TRUE(PumpUntil([&] { return Enabled(control::kPlay); }, milliseconds(10000)));
  EXPECT_TRUE(longWait()) << "found, before Play";
  Click(control::kPlay);
  ASSERT_TRUE(WaitForPictures(3));
  Click(control::kPause);
  PumpFor(milliseconds(300));
  EXPECT_TRUE(longWait()) << "after Pause";

  // Back to live, and the recorder told to stop behind the form's back: pictures are due
  // and none comes, so the watchdog speaks.
  Click(control::kLive);
  ASSERT_TRUE(WaitForPictures(3));
  EXPECT_TRUE(longWait()) << "live pictures flowing";
  view().session().Send(BuildEmptyRequest(REQ_LIVE_STOP));
  PumpFor(milliseconds(300));
  view().stayUp().LookAtVideo();
  now_ += seconds(4);
  view().stayUp().LookAtVideo();
  EXPECT_TRUE(view().stayUp().NoVideoShown());
  EXPECT_EQ(Status(), status::kNoVideo);
  Click(control::kFreeze);
  EXPECT_FALSE(view().stayUp().NoVideoShown()) << "Freeze clears it";
}

// info.ini turns the watchdog off with 0: a stall shows nothing.
TEST_F(StayUpTest, WatchdogZeroIsOff) {
  UseOwnClock();
  WriteSettings({{"watchdog", "0"}});
  StartViewer();
  ConnectWith("1234");
  ASSERT_TRUE(WaitForPictures(3));
  view().session().Send(BuildEmptyRequest(REQ_LIVE_STOP));
  PumpFor(milliseconds(300));
  view().stayUp().LookAtVideo();
  now_ += seconds(60);
  view().stayUp().LookAtVideo();
  EXPECT_FALSE(view().stayUp().NoVideoShown());
}

class ReconnectFormTest : public StayUpTest {
 protected:
  void SetUp() override {
    UseOwnClock();
    WriteSettings({{"reconnect", "1"}});
  }
  // The recorder goes and comes back on its port; the retry made once its time has come.
  void RestartRecorderAndRetry(recorder::RecorderOptions options) {
    options.port = recorder_->port();
    recorder_.reset();
    ASSERT_TRUE(PumpUntil([&] { return reconnector().dueAt().has_value(); }, milliseconds(5000)));
    EXPECT_TRUE(Status().startsWith("RECONNECTING IN ")) << Status().toStdString();
    recorder_ = std::make_unique<RunningRecorder>(options);
    ASSERT_TRUE(recorder_->listening());
    now_ = *reconnector().dueAt();
    ASSERT_TRUE(PumpUntil([&] { return !reconnector().IsRetrying(); }, milliseconds(10000)));
  }
};

// Live in one pane with camera 6 (group 1): after the recorder came back the same camera is
// shown alone again.
TEST_F(ReconnectFormTest, LiveComesBackWithItsGroupAndSplit) {
  StartViewer();
  ConnectWith("1234");
  ASSERT_EQ(Status(), status::kConnectionSuccess);
  ASSERT_TRUE(WaitForPictures(3));
  Click(control::kSplit1);
  Click(6);
  ASSERT_TRUE(WaitForMarker(1, 0, 6));

  RestartRecorderAndRetry(Recorder16());
  ASSERT_TRUE(PumpUntil([&] { return Status() == status::kConnectionSuccess; }));
  EXPECT_EQ(view().control().channelGroup(), 1u);
  EXPECT_EQ(view().display().Layout(), 1);
  EXPECT_TRUE(WaitForMarker(1, 0, 6)) << "camera 6 alone again";
  EXPECT_TRUE(Enabled(control::kFreeze));
}

// Playing back: after the recorder came back the form is in search mode at the moment last
// shown, found and ready to play, not playing.
TEST_F(ReconnectFormTest, PlaybackComesBackAsSearchAtTheLastMomentShown) {
  // The recorder starts again with the same clock, so it holds the same recording.
  recorder::RecorderOptions o = Recorder16();
  o.clockStart = 1760000000;
  StartViewer(o);
  ConnectWith("1234");
  ASSERT_TRUE(WaitForPictures(3));
  Click(control::kSearch);
  Click(control::kSearchTime);
  ASSERT_TRUE(PumpUntil([&] { return Enabled(control::kPlay); }, milliseconds(10000)));
  Click(control::kPlay);
  ASSERT_TRUE(WaitForPictures(10));

  const uint16_t port = recorder_->port();
  recorder_.reset();
  ASSERT_TRUE(PumpUntil([&] { return reconnector().dueAt().has_value(); }, milliseconds(5000)));
  const std::optional<DateTimeRecord> shown = view().display().LastFrameTime();
  ASSERT_TRUE(shown);
  o.port = port;
  recorder_ = std::make_unique<RunningRecorder>(o);
  now_ = *reconnector().dueAt();
  ASSERT_TRUE(PumpUntil([&] { return !reconnector().IsRetrying(); }, milliseconds(10000)));

  ASSERT_TRUE(PumpUntil([&] { return Enabled(control::kPlay); }, milliseconds(10000)))
      << Status().toStdString();
  EXPECT_EQ(Status(), status::kSuccess);
  EXPECT_TRUE(Enabled(control::kSearchTime));
  EXPECT_TRUE(Enabled(control::kLive));
  EXPECT_FALSE(Enabled(control::kSearch));
  EXPECT_FALSE(view().State().playbackRunning.load());
  const QString shownText[6] = {QString::number(shown->year),   QString::number(shown->month),
                                QString::number(shown->day),    QString::number(shown->hour),
                                QString::number(shown->minute), QString::number(shown->second)};
  const int edits[6] = {control::kYearEdit, control::kMonthEdit,  control::kDayEdit,
                        control::kHourEdit, control::kMinuteEdit, control::kSecondEdit};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Text(edits[i]), shownText[i]) << "edit " << edits[i];
  Click(control::kPlay);
  EXPECT_TRUE(WaitForPictures(5)) << "Play carries on from there";
}

// A recorder that stops sending while its connection stays open: once no picture has come for
// the silent-link limit while pictures are due, the link is given up and tried again, and the
// retry (to a recorder that streams again) brings the pictures back.
TEST_F(ReconnectFormTest, SilentLinkIsGivenUpAndTriedAgain) {
  recorder::RecorderOptions o = Recorder16();
  o.faults.stallAfterRecords = 30;
  o.faults.faultConnections = 1;
  StartViewer(o);
  ConnectWith("1234");
  ASSERT_EQ(Status(), status::kConnectionSuccess);
  ASSERT_TRUE(PumpUntil([&] { return view().session().decoder().Totals().pictures >= 25; }, milliseconds(10000)));
  PumpFor(milliseconds(1500));  // the stall has begun: nothing more comes
  view().stayUp().LookAtVideo();
  now_ += FormStayUp::kSilentLinkLimit - seconds(1);
  view().stayUp().LookAtVideo();
  EXPECT_TRUE(view().stayUp().NoVideoShown());
  EXPECT_TRUE(view().session().connection().IsEstablished()) << "not yet given up";
  now_ += seconds(1);
  view().stayUp().LookAtVideo();
  ASSERT_TRUE(PumpUntil([&] { return reconnector().dueAt().has_value(); }, milliseconds(5000)));
  EXPECT_FALSE(view().stayUp().NoVideoShown());
  EXPECT_TRUE(Status().startsWith("RECONNECTING IN ")) << Status().toStdString();
  now_ = *reconnector().dueAt();
  ASSERT_TRUE(PumpUntil([&] { return !reconnector().IsRetrying(); }, milliseconds(10000)));
  EXPECT_EQ(Status(), status::kConnectionSuccess);
  EXPECT_TRUE(WaitForPictures(40)) << "past the first connection's stall point";
}

// The operator takes over while a retry waits: Disconnect, or an edited address, stops the
// retries at once and none is made afterwards.
TEST_F(ReconnectFormTest, OperatorTakingOverCancelsTheRetry) {
  const std::vector<std::function<void()>> takeOvers = {
      [this] { Click(control::kDisconnect); },
      [this] { Type(control::kAddressEdit, "127.0.0.2"); },
  };
  StartViewer();
  for (size_t i = 0; i < takeOvers.size(); ++i) {
    if (!recorder_) recorder_ = std::make_unique<RunningRecorder>(Recorder16());
    Type(control::kAddressEdit, "127.0.0.1");
    Type(control::kPortEdit, QString::number(recorder_->port()));
    ConnectWith("1234");
    ASSERT_EQ(Status(), status::kConnectionSuccess) << i;
    recorder_.reset();
    ASSERT_TRUE(PumpUntil([&] { return reconnector().dueAt().has_value(); }, milliseconds(5000))) << i;
    takeOvers[i]();
    EXPECT_FALSE(reconnector().IsRetrying()) << i;
    const QString status = Status();
    now_ += seconds(120);
    PumpFor(milliseconds(400));
    EXPECT_EQ(Status(), status) << i;
    EXPECT_FALSE(view().session().connection().IsEstablished()) << i;
  }
}

}  // namespace
}  // namespace orvix::test

namespace orvix::test {
namespace {

// Ctrl+I puts the stream statistics over the live video, once a second anew, and takes them
// away again.
TEST_F(ViewerTest, CtrlIShowsTheStreamStatistics) {
  StartViewer();
  ConnectWith("1234");
  ASSERT_TRUE(WaitForPictures(5));
  // The top right corner of the display's own picture, where the box goes.
  auto corner = [&] {
    const QImage picture = view().display().Snapshot();
    return picture.copy(QRect(picture.width() - 150, 8, 140, 50));
  };
  auto meanGrey = [](const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) sum += qGray(image.pixel(x, y));
    return sum / (image.width() * image.height());
  };
  const double before = meanGrey(corner());
  QTest::keyClick(&view(), Qt::Key_I, Qt::ControlModifier);
  ASSERT_TRUE(view().stayUp().StatisticsShown());
  // The second look, a second after the first, has rates of the live stream.
  ASSERT_TRUE(PumpUntil([&] { return view().display().StatisticsLines().value(0).contains("SHOWN 2"); },
                        milliseconds(4000)))
      << view().display().StatisticsLines().join(" | ").toStdString();
  const QStringList lines = view().display().StatisticsLines();
  ASSERT_EQ(lines.size(), 4);
  EXPECT_TRUE(lines[0].startsWith("RECEIVED 2") || lines[0].startsWith("RECEIVED 3")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].contains("KBIT/S  QUEUED ")) << lines[1].toStdString();
  EXPECT_FALSE(lines[1].startsWith("0 KBIT/S")) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].startsWith("DECODE ") && lines[2].endsWith("DROPPED 0")) << lines[2].toStdString();
  EXPECT_TRUE(lines[3].startsWith("DELAY ")) << lines[3].toStdString();
  // The box darkens the top right corner of the video; its words are light on it.
  EXPECT_LT(meanGrey(corner()), before * 0.75) << before;
  EXPECT_GT(before, 20.0) << "a video picture under the box";

  QTest::keyClick(&view(), Qt::Key_I, Qt::ControlModifier);
  EXPECT_FALSE(view().stayUp().StatisticsShown());
  EXPECT_TRUE(view().display().StatisticsLines().isEmpty());
}

}  // namespace
}  // namespace orvix::test
