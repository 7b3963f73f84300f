// Which requests each command of the form puts on the wire, read from the recorder
// simulator's request log: the command table, walked through the real window.

#include <QTest>

#include "tests/support/command_table.h"
#include "tests/viewer/request_log_fixture.h"
#include "ui/status_texts.h"
#include "ui/date_stepping.h"
#include "ui/skin_notify_event.h"
#include "wire/calendar.h"
#include "wire/packed_date_time.h"

namespace orvix::test {
namespace {

using std::chrono::milliseconds;

class CommandRequestsTest : public RequestLogTest {
 protected:
  // Waits until no picture has come for a while: what playback was allowed has been shown.
  void WaitForStillPicture() {
    uint64_t last = view().session().decoder().Totals().pictures;
    auto since = std::chrono::steady_clock::now();
    PumpUntil(
        [&] {
          const uint64_t now = view().session().decoder().Totals().pictures;
          if (now != last) last = now, since = std::chrono::steady_clock::now();
          return std::chrono::steady_clock::now() - since > milliseconds(600);
        },
        milliseconds(15000));
  }
};

// Each command of the form, given as a click on its control, sends exactly its requests.
TEST_F(CommandRequestsTest, EachCommandSendsExactlyItsRequests) {
  StartWithLog();
  std::string at;  // the moment a row searched for or played from

  auto give = [&](CommandStep step) {
    switch (step) {
      case CommandStep::kConnect:
        Type(control::kPasswordEdit, "1234");
        Click(control::kConnect);
        ASSERT_TRUE(PumpUntil([&] { return Status() == status::kConnectionSuccess; }, milliseconds(10000)));
        ASSERT_TRUE(WaitForPictures(3));
        break;
      case CommandStep::kGroupOfChannel7: Click(7); break;
      case CommandStep::kChannel6: Click(6); break;
      case CommandStep::kSplit1: Click(control::kSplit1); break;
      case CommandStep::kSplit4: Click(control::kSplit4); break;
      case CommandStep::kFreeze: Click(control::kFreeze); break;
      case CommandStep::kUnfreeze: Click(control::kUnfreeze); break;
      case CommandStep::kSearch: Click(control::kSearch); break;
      case CommandStep::kFreezeUnfreezeDisabled:
        Click(control::kFreeze);
        Click(control::kUnfreeze);
        break;
      case CommandStep::kSearchTime: {
        DateTimeRecord shown{};
        shown.year = static_cast<uint16_t>(Text(control::kYearEdit).toUInt());
        shown.month = static_cast<uint16_t>(Text(control::kMonthEdit).toUInt());
        shown.day = static_cast<uint16_t>(Text(control::kDayEdit).toUInt());
        shown.hour = static_cast<uint16_t>(Text(control::kHourEdit).toUInt());
        shown.minute = static_cast<uint16_t>(Text(control::kMinuteEdit).toUInt());
        shown.second = static_cast<uint16_t>(Text(control::kSecondEdit).toUInt());
        uint32_t date = 0, time = 0;
        PackDateTime(view().session().clock().ToRecorderTime(shown), date, time);
        at = AtText(date, time);
        Click(control::kSearchTime);
        ASSERT_TRUE(
            PumpUntil([&] { return Status() == status::kSuccess && Enabled(control::kPlay); }, milliseconds(10000)));
        break;
      }
      case CommandStep::kPlay: {
        const SearchResult found = view().session().dispatcher().LastSearchResult();
        at = AtText(found.date, found.time);
        Click(control::kPlay);
        break;
      }
      case CommandStep::kGroupOfChannel1:
        ASSERT_TRUE(WaitForPictures(5));
        Click(1);
        break;
      case CommandStep::kChannel2: Click(2); break;
      case CommandStep::kPause: Click(control::kPause); break;
      case CommandStep::kResume:
        WaitForStillPicture();
        Click(control::kPlay);
        break;
      case CommandStep::kStepForward:
        QTest::keyClick(&view(), Qt::Key_Period);
        ASSERT_EQ(view().control().state(), ControlState::kPaused);
        break;
      case CommandStep::kFaster:
        QTest::keyClick(&view(), Qt::Key_BracketRight);
        ASSERT_EQ(view().control().speedEighths(), 16u);
        EXPECT_EQ(view().display().SpeedMark(), QStringLiteral("2x"));
        break;
      case CommandStep::kRealTime:
        QTest::keyClick(&view(), Qt::Key_Backspace);
        ASSERT_EQ(view().control().speedEighths(), 8u);
        EXPECT_EQ(view().display().SpeedMark(), QString());
        break;
      case CommandStep::kSliderAtHalf: {
        ASSERT_TRUE(WaitForPictures(3));
        const RecordRange range = view().session().dispatcher().LastRecordRange();
        DateTimeRecord first{}, last{};
        UnpackDateTime(range.firstDate, range.firstTime, first);
        UnpackDateTime(range.lastDate, range.lastTime, last);
        uint32_t date = 0, time = 0;
        PackDateTime(TimeAtSliderPosition(first, last, 50), date, time);
        at = AtText(date, time);
        SkinNotifyEvent drop(WM_SKINSLIDER_DROP, control::kSlider, 50);
        QCoreApplication::sendEvent(&view(), &drop);
        ASSERT_FALSE(Enabled(control::kSearchTime));
        ASSERT_TRUE(PumpUntil([&] { return Enabled(control::kSearchTime); }, milliseconds(10000)));
        break;
      }
      // Freeze and Unfreeze are disabled in search mode; the commands themselves still know
      // the mode they run in.
      case CommandStep::kFreezeInPlayback: view().OnCommand(control::kFreeze); break;
      case CommandStep::kUnfreezeInPlayback: view().OnCommand(control::kUnfreeze); break;
      case CommandStep::kLive: Click(control::kLive); break;
      case CommandStep::kDisconnect: Click(control::kDisconnect); break;
      case CommandStep::kDisconnectWhilePlaying:
        ASSERT_TRUE(WaitForPictures(3));
        Click(control::kDisconnect);
        break;
      case CommandStep::kExit: Click(control::kExit); break;
    }
  };
  WalkCommandTable(*cutter_, give, at);
  EXPECT_TRUE(PumpUntil([&] { return !frame_->isVisible(); })) << "Exit closes the window";
}

// The arrow keys while playing jump from the moment the display shows: Right searches five
// seconds later and plays the shown group from there; the status line and the edits show the
// landing, and the keys left in an edit type there instead.
TEST_F(CommandRequestsTest, ArrowKeysJumpFromTheShownMoment) {
  StartWithLog();
  Type(control::kPasswordEdit, "1234");
  Click(control::kConnect);
  ASSERT_TRUE(PumpUntil([&] { return Status() == status::kConnectionSuccess; }, milliseconds(10000)));
  Click(control::kSearch);
  ASSERT_TRUE(PumpUntil([&] { return Enabled(control::kSearchTime); }, milliseconds(10000)));
  Click(control::kSearchTime);
  ASSERT_TRUE(PumpUntil([&] { return Enabled(control::kPlay); }, milliseconds(10000)));
  Click(control::kPlay);
  ASSERT_TRUE(WaitForPictures(5));
  ASSERT_TRUE(view().display().LastFrameTime());

  const auto recorderSeconds = [&](const DateTimeRecord& shown) {
    return SecondsFromRecord(view().session().clock().ToRecorderTime(shown));
  };
  const int64_t shownBefore = recorderSeconds(*view().display().LastFrameTime());
  const Texts sent = RequestsOf([&] {
    QTest::keyClick(&view(), Qt::Key_Right);
    ASSERT_TRUE(PumpUntil([&] { return view().control().state() == ControlState::kPlaying; }, milliseconds(10000)));
  });
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(sent[0], "REQ_PLAY_STOP");
  // The picture shown may have moved on a second between the reading and the key.
  const std::string prefix = "REQ_SEARCH_TIME at=";
  ASSERT_EQ(sent[1].rfind(prefix, 0), 0u) << sent[1];
  DateTimeRecord asked{};
  ASSERT_EQ(std::sscanf(sent[1].c_str() + prefix.size(), "%4hu-%2hu-%2hu %2hu:%2hu:%2hu", &asked.year, &asked.month,
                        &asked.day, &asked.hour, &asked.minute, &asked.second),
            6);
  const int64_t jumpedBy = SecondsFromRecord(asked) - shownBefore;
  EXPECT_GE(jumpedBy, 5);
  EXPECT_LE(jumpedBy, 6);
  const SearchResult found = view().session().dispatcher().LastSearchResult();
  EXPECT_EQ(sent[2], "REQ_PLAY_START at=" + AtText(found.date, found.time) + " group=0");
  EXPECT_EQ(Status(), status::kSuccess);

  // In an edit the arrow key is the edit's own; playback's go-aheads go on meanwhile.
  view().Control(control::kHourEdit)->setFocus();
  Texts inEdit = RequestsOf([&] { QTest::keyClick(view().Control(control::kHourEdit), Qt::Key_Left); });
  std::erase(inEdit, std::string(kGoAheadText));
  EXPECT_EQ(inEdit, Texts{});
}

}  // namespace
}  // namespace orvix::test
