// The recorder control without a window, against the simulator's request log: the command
// table (the same rows the form's clicks walk), and the control's own sequences, each sending
// exactly its requests.

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>

#include "session/session.h"
#include "tests/support/command_table.h"
#include "tests/support/headless_viewer.h"
#include "tests/support/logged_recorder_test.h"
#include "tests/tools/support/running_recorder.h"
#include "ui/status_texts.h"
#include "wire/calendar.h"
#include "wire/packed_date_time.h"

namespace orvix::test {
namespace {

using std::chrono::milliseconds;

class ControlRequests : public LoggedRecorderTest {
 protected:
  void SetUp() override {
    recorder::RecorderOptions o = TestOptions();
    o.channels = 16;
    o.recordingDays = 1;
    Session::Options s;
    s.pauses.exit = milliseconds(0);
    StartRecorderAndViewer(o, s);
  }

  bool Pictures(uint64_t n) {
    const uint64_t from = viewer_->decode.Totals().pictures;
    return PumpUntil([&] { return viewer_->decode.Totals().pictures >= from + n; }, milliseconds(10000));
  }
  void ConnectAndWatch() {
    viewer_->Connect();
    ASSERT_TRUE(StateBecomes(ControlState::kLive));
    ASSERT_TRUE(Pictures(3));
  }
  // Waits until no picture has come for a while: what playback was allowed has been shown.
  void WaitForStillPicture() {
    uint64_t last = viewer_->decode.Totals().pictures;
    auto since = std::chrono::steady_clock::now();
    PumpUntil(
        [&] {
          const uint64_t now = viewer_->decode.Totals().pictures;
          if (now != last) last = now, since = std::chrono::steady_clock::now();
          return std::chrono::steady_clock::now() - since > milliseconds(600);
        },
        milliseconds(15000));
  }
};

TEST_F(ControlRequests, TheCommandTableWithoutAWindow) {
  std::string at;
  auto search = [&](PackedMoment moment) {
    at = AtText(moment.date, moment.time);
    control().SearchMoment(moment.date, moment.time);
    ASSERT_TRUE(StateBecomes(ControlState::kFound));
  };
  auto give = [&](CommandStep step) {
    switch (step) {
      case CommandStep::kConnect: ConnectAndWatch(); break;
      case CommandStep::kGroupOfChannel7:
      case CommandStep::kChannel6: control().ShowGroup(1); break;
      case CommandStep::kFreeze: control().Freeze(); break;
      case CommandStep::kUnfreeze: control().Unfreeze(); break;
      case CommandStep::kSearch:
        control().EnterSearch();
        ASSERT_TRUE(StateBecomes(ControlState::kSearchMode));
        break;
      case CommandStep::kSearchTime:
        // The moment the form's edits hold: the first record range's first moment, or the
        // last search's.
        ASSERT_TRUE(control().searchPosition());
        search(*control().searchPosition());
        break;
      case CommandStep::kPlay: {
        const SearchResult found = viewer_->session.dispatcher().LastSearchResult();
        at = AtText(found.date, found.time);
        control().Play();
        break;
      }
      case CommandStep::kGroupOfChannel1:
        ASSERT_TRUE(Pictures(5));
        control().ShowGroup(0);
        break;
      case CommandStep::kChannel2: control().ShowGroup(0); break;
      case CommandStep::kPause: control().Pause(); break;
      case CommandStep::kResume:
        WaitForStillPicture();
        control().Play();
        break;
      case CommandStep::kStepForward:
        control().Step(1);
        ASSERT_EQ(control().state(), ControlState::kPaused);
        break;
      case CommandStep::kFaster:
        control().Faster();
        ASSERT_EQ(control().speedEighths(), 16u) << ControlStateName(control().state());
        break;
      case CommandStep::kRealTime:
        control().SetSpeed(kNormalSpeedEighths);
        ASSERT_EQ(control().speedEighths(), kNormalSpeedEighths);
        break;
      case CommandStep::kSliderAtHalf: {
        ASSERT_TRUE(Pictures(3));
        const RecordRange range = viewer_->session.dispatcher().LastRecordRange();
        search({range.firstDate, range.firstTime});
        break;
      }
      case CommandStep::kFreezeInPlayback: control().Freeze(); break;
      case CommandStep::kUnfreezeInPlayback: control().Unfreeze(); break;
      case CommandStep::kLive: control().ReturnToLive(); break;
      case CommandStep::kDisconnectWhilePlaying:
        ASSERT_TRUE(Pictures(3));
        [[fallthrough]];
      case CommandStep::kDisconnect: control().Disconnect(); break;
      case CommandStep::kExit: {
        bool done = false;
        control().Exit([&] { done = true; });
        ASSERT_TRUE(PumpUntil([&] { return done; }));
        break;
      }
      case CommandStep::kSplit1:
      case CommandStep::kSplit4:
      case CommandStep::kFreezeUnfreezeDisabled:
        FAIL() << "the form's own step";
    }
  };
  // The split buttons are the form's own; Freeze and Unfreeze are only disabled on the form.
  auto formOnly = [](CommandStep step) {
    return step == CommandStep::kSplit1 || step == CommandStep::kSplit4 ||
           step == CommandStep::kFreezeUnfreezeDisabled;
  };
  WalkCommandTable(*log_, give, at, formOnly);
}

// Search, then play the asked group from what is found: one sequence, its requests in order.
TEST_F(ControlRequests, PlayFromSearchesThenPlaysTheGroup) {
  ConnectAndWatch();
  control().EnterSearch();
  ASSERT_TRUE(StateBecomes(ControlState::kSearchMode));
  const RecordRange range = viewer_->session.dispatcher().LastRecordRange();
  RequestLogCutter::Texts sent = log_->RequestsOf([&] {
    control().PlayFrom(range.firstDate, range.firstTime, 2);
    ASSERT_TRUE(StateBecomes(ControlState::kPlaying));
  });
  std::erase(sent, std::string(RequestLogCutter::kGoAheadText));
  const SearchResult found = viewer_->session.dispatcher().LastSearchResult();
  EXPECT_EQ(sent, (RequestLogCutter::Texts{"REQ_PLAY_STOP",
                                           "REQ_SEARCH_TIME at=" + AtText(range.firstDate, range.firstTime),
                                           "REQ_PLAY_START at=" + AtText(found.date, found.time) + " group=2"}));
  EXPECT_EQ(control().channelGroup(), 2u);
  EXPECT_TRUE(Pictures(5));
}

// At 8x the pictures are used eight times as fast and the go-aheads follow them, one a group;
// the speed stays through another search and its group, and Live goes back to real time.
TEST_F(ControlRequests, PlaybackAtEightTimesGivesEightTimesTheGoAheads) {
  ConnectAndWatch();
  control().EnterSearch();
  ASSERT_TRUE(StateBecomes(ControlState::kSearchMode));
  const RecordRange range = viewer_->session.dispatcher().LastRecordRange();
  control().PlayFrom(range.firstDate, range.firstTime, 0);
  ASSERT_TRUE(StateBecomes(ControlState::kPlaying));
  ASSERT_TRUE(Pictures(10));
  const auto goAheadsPerSecond = [&] {
    const uint64_t from = viewer_->decode.Totals().goAheads;
    const auto start = std::chrono::steady_clock::now();
    PumpFor(milliseconds(3000));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return static_cast<double>(viewer_->decode.Totals().goAheads - from) / seconds;
  };
  const double normal = goAheadsPerSecond();
  control().SetSpeed(64);
  PumpFor(milliseconds(300));  // the groups sent ahead at real time are used up
  const double fast = goAheadsPerSecond();
  EXPECT_GT(normal, 1.5) << "groups of ten pictures: three a second";
  EXPECT_GE(fast / normal, 5.0);
  EXPECT_LE(fast / normal, 9.5);

  control().PlayFrom(range.firstDate, range.firstTime, 1);
  ASSERT_TRUE(StateBecomes(ControlState::kPlaying));
  EXPECT_EQ(control().speedEighths(), 64u);
  control().ReturnToLive();
  EXPECT_EQ(control().speedEighths(), kNormalSpeedEighths);
  control().SetSpeed(64);
  EXPECT_EQ(control().speedEighths(), kNormalSpeedEighths) << "live video has no speed";
}

// A jump searches the moment shown plus or minus its seconds and plays from the group that
// holds it, or lands paused when playback was paused; beyond the recording it stops at the
// edge and says so after the search's SUCCESS; jumps given while one searches add up.
TEST_F(ControlRequests, JumpsLandOnTheirMomentAndStopAtTheRecordingsEdges) {
  ConnectAndWatch();
  control().EnterSearch();
  ASSERT_TRUE(StateBecomes(ControlState::kSearchMode));
  const RecordRange range = viewer_->session.dispatcher().LastRecordRange();
  const auto secondsOf = [](uint32_t date, uint32_t time) {
    DateTimeRecord r{};
    UnpackDateTime(date, time, r);
    return SecondsFromRecord(r);
  };
  const auto momentAt = [](int64_t seconds) {
    PackedMoment m;
    PackDateTime(RecordFromSeconds(static_cast<uint32_t>(seconds)), m.date, m.time);
    return m;
  };
  const int64_t first = secondsOf(range.firstDate, range.firstTime);
  const int64_t last = secondsOf(range.lastDate, range.lastTime);
  const PackedMoment middle = momentAt(first + 3600);

  struct Case {
    const char* name;
    PackedMoment from;
    int seconds;
    bool paused;
    int64_t target;
    const char* edge;  // the status after SUCCESS, or null
  } cases[] = {
      {"5 s forward, playing", middle, 5, false, first + 3605, nullptr},
      {"60 s back, paused", middle, -60, true, first + 3540, nullptr},
      {"60 s back from 10 s in: the first moment", momentAt(first + 10), -60, true, first, status::kRecordingStart},
      {"60 s forward from 10 s before the end: the last moment", momentAt(last - 10), 60, false, last,
       status::kRecordingEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Played from the case's moment, so the jump goes on from there and not from the last
    // case's landing.
    control().PlayFrom(c.from.date, c.from.time, 1);
    ASSERT_TRUE(StateBecomes(ControlState::kPlaying));
    if (c.paused) control().Pause();
    viewer_->outcomes.ClearRecords();
    RequestLogCutter::Texts sent = log_->RequestsOf([&] {
      control().JumpFrom(c.from, c.seconds);
      ASSERT_TRUE(StateBecomes(c.paused ? ControlState::kPaused : ControlState::kPlaying));
    });
    std::erase(sent, std::string(RequestLogCutter::kGoAheadText));
    const SearchResult found = viewer_->session.dispatcher().LastSearchResult();
    const PackedMoment target = momentAt(c.target);
    EXPECT_EQ(sent, (RequestLogCutter::Texts{"REQ_PLAY_STOP", "REQ_SEARCH_TIME at=" + AtText(target.date, target.time),
                                             "REQ_PLAY_START at=" + AtText(found.date, found.time) + " group=1"}));
    EXPECT_LE(std::abs(secondsOf(found.date, found.time) - c.target), 1) << "lands within a second";
    std::vector<std::string> statuses{status::kSuccess};
    if (c.edge) statuses.push_back(c.edge);
    EXPECT_EQ(viewer_->outcomes.StatusHistory(), statuses);
  }

  // A key pressed twice before the first jump lands: the second goes on from the first's
  // moment once it is answered, and only the last landing plays and is told.
  control().PlayFrom(middle.date, middle.time, 1);
  ASSERT_TRUE(StateBecomes(ControlState::kPlaying));
  viewer_->outcomes.ClearRecords();
  RequestLogCutter::Texts sent = log_->RequestsOf([&] {
    control().JumpFrom(middle, -60);
    control().JumpFrom(middle, -60);
    ASSERT_TRUE(StateBecomes(ControlState::kPlaying));
  });
  std::erase(sent, std::string(RequestLogCutter::kGoAheadText));
  const SearchResult found = viewer_->session.dispatcher().LastSearchResult();
  const PackedMoment once = momentAt(first + 3540), twice = momentAt(first + 3480);
  EXPECT_EQ(sent, (RequestLogCutter::Texts{"REQ_PLAY_STOP", "REQ_SEARCH_TIME at=" + AtText(once.date, once.time),
                                           "REQ_PLAY_STOP", "REQ_SEARCH_TIME at=" + AtText(twice.date, twice.time),
                                           "REQ_PLAY_START at=" + AtText(found.date, found.time) + " group=1"}));
  EXPECT_EQ(viewer_->outcomes.StatusHistory(), std::vector<std::string>{status::kSuccess});

  control().ReturnToLive();
  control().JumpFrom(middle, 5);
  EXPECT_EQ(control().state(), ControlState::kLive) << "live video has nothing to jump in";
}

// Going to a moment (a click on the timeline) searches it and lands as a jump does: paused on
// its first picture from search mode or pause, playing while playback runs; a moment asked for
// while that search waits is searched once it is answered, and only its landing is told.
TEST_F(ControlRequests, GoingToAMomentLandsPausedOrPlayingAndTheNewestMomentWins) {
  ConnectAndWatch();
  control().EnterSearch();
  ASSERT_TRUE(StateBecomes(ControlState::kSearchMode));
  const RecordRange range = viewer_->session.dispatcher().LastRecordRange();
  DateTimeRecord firstRecord{};
  UnpackDateTime(range.firstDate, range.firstTime, firstRecord);
  const auto momentAt = [&](int64_t offset) {
    PackedMoment m;
    PackDateTime(RecordFromSeconds(static_cast<uint32_t>(SecondsFromRecord(firstRecord) + offset)), m.date, m.time);
    return m;
  };
  const auto searchOf = [](PackedMoment m) { return "REQ_SEARCH_TIME at=" + AtText(m.date, m.time); };
  const auto playFound = [&] {
    const SearchResult found = viewer_->session.dispatcher().LastSearchResult();
    return "REQ_PLAY_START at=" + AtText(found.date, found.time) + " group=0";
  };

  const PackedMoment a = momentAt(600), b = momentAt(1200), c = momentAt(1800);
  RequestLogCutter::Texts sent = log_->RequestsOf([&] {
    control().GoTo(a);
    ASSERT_TRUE(StateBecomes(ControlState::kPaused));
  });
  std::erase(sent, std::string(RequestLogCutter::kGoAheadText));
  EXPECT_EQ(sent, (RequestLogCutter::Texts{"REQ_PLAY_STOP", searchOf(a), playFound()})) << "from search mode";

  control().Play();
  ASSERT_TRUE(StateBecomes(ControlState::kPlaying));
  viewer_->outcomes.ClearRecords();
  sent = log_->RequestsOf([&] {
    control().GoTo(b);
    control().GoTo(c);
    ASSERT_TRUE(StateBecomes(ControlState::kPlaying));
  });
  std::erase(sent, std::string(RequestLogCutter::kGoAheadText));
  EXPECT_EQ(sent, (RequestLogCutter::Texts{"REQ_PLAY_STOP", searchOf(b), "REQ_PLAY_STOP", searchOf(c), playFound()}));
  EXPECT_EQ(viewer_->outcomes.StatusHistory(), std::vector<std::string>{status::kSuccess});
}

// A new link starts with the group its login chain asks for: after a Disconnect with group 2
// shown, the next Connect streams group 0, and choosing group 2 again asks for it.
TEST_F(ControlRequests, ANewLinkShowsGroupZeroAndAsksForAnyOtherAgain) {
  ConnectAndWatch();
  control().ShowGroup(2);
  ASSERT_TRUE(Pictures(3));
  control().Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return !control().IsBusy() && !control().HasWorkers(); }));
  ConnectAndWatch();
  EXPECT_EQ(control().channelGroup(), 0u);
  EXPECT_EQ(log_->RequestsOf([&] { control().ShowGroup(2); }), RequestLogCutter::Texts{"REQ_LIVE_START group=2"});
}

}  // namespace
}  // namespace orvix::test
