// Single-picture steps against the simulator, read by the picture markers the frames carry:
// forward and back inside a group come from the decoder and the kept pictures without a
// request; back from a group's first picture plays the group before and shows its last
// picture, and the next step forward is the group stepped back from.

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "media/frame_presenter.h"
#include "session/control_outcome.h"
#include "session/session.h"
#include "tests/support/command_table.h"
#include "tests/support/frame_marker.h"
#include "tests/support/headless_viewer.h"
#include "tests/support/logged_recorder_test.h"
#include "tests/support/presented_log.h"
#include "tests/support/request_log.h"
#include "tests/tools/support/running_recorder.h"
#include "tools/headless/event_pump.h"
#include "ui/status_texts.h"
#include "wire/calendar.h"
#include "wire/packed_date_time.h"

namespace orvix::test {
namespace {

using std::chrono::milliseconds;

// Notes the marker of every picture presented.
class MarkerPresenter : public FramePresenter {
 public:
  void Present(const ComposedFrame& frame, const DateTimeRecord&) override {
    if (const auto marker = UpperLeftMarker(frame)) log.Add(*marker);
  }
  PresentedLog<recorder::MarkerPayload> log;
};

class PictureSteps : public LoggedRecorderTest {
 protected:
  void SetUp() override {
    recorder::RecorderOptions o = TestOptions();
    o.gopFrames = 30;
    o.recordingDays = 1;
    Session::Options s;
    s.presenter = &presenter_;
    StartRecorderAndViewer(o, s);
  }
  // The decode thread presents until the viewer is gone; the presenter is this fixture's.
  void TearDown() override { viewer_.reset(); }

  // The marker shown last once a picture has come after the `shownBefore`-th (a search and a
  // landing may take a while) and none for a while after it.
  recorder::MarkerPayload StillPictureAfter(size_t shownBefore) {
    PumpUntil([&] { return presenter_.log.Size() > shownBefore; }, milliseconds(15000));
    size_t count = presenter_.log.Size();
    auto since = std::chrono::steady_clock::now();
    PumpUntil(
        [&] {
          if (presenter_.log.Size() != count) count = presenter_.log.Size(), since = std::chrono::steady_clock::now();
          return std::chrono::steady_clock::now() - since > milliseconds(400);
        },
        milliseconds(15000));
    const auto all = presenter_.log.All();
    return all.empty() ? recorder::MarkerPayload{} : all.back();
  }
  // The requests a step sends, go-aheads aside, and the picture it leaves shown.
  std::pair<RequestLogCutter::Texts, recorder::MarkerPayload> StepBy(int pictures, bool showsOne = true) {
    recorder::MarkerPayload shown;
    RequestLogCutter::Texts sent = log_->RequestsOf([&] {
      const size_t before = presenter_.log.Size();
      control().Step(pictures);
      shown = StillPictureAfter(showsOne ? before : 0);
    });
    std::erase(sent, std::string(RequestLogCutter::kGoAheadText));
    return {sent, shown};
  }
  // Logs in, enters search mode and plays group 0 from an hour after the recording's first
  // second, which `first_` holds.
  void PlayAnHourIn() {
    viewer_->Connect();
    ASSERT_TRUE(StateBecomes(ControlState::kLive));
    control().EnterSearch();
    ASSERT_TRUE(StateBecomes(ControlState::kSearchMode));
    const RecordRange range = viewer_->session.dispatcher().LastRecordRange();
    DateTimeRecord firstRecord{};
    UnpackDateTime(range.firstDate, range.firstTime, firstRecord);
    first_ = static_cast<uint32_t>(SecondsFromRecord(firstRecord));
    const PackedMoment middle = MomentOf(first_ + 3600);
    control().PlayFrom(middle.date, middle.time, 0);
    ASSERT_TRUE(StateBecomes(ControlState::kPlaying));
  }
  static PackedMoment MomentOf(uint32_t seconds) {
    PackedMoment m;
    PackDateTime(RecordFromSeconds(seconds), m.date, m.time);
    return m;
  }

  MarkerPresenter presenter_;
  uint32_t first_ = 0;
};

TEST_F(PictureSteps, ForwardAndBackInsideAGroupAndAcrossItsStart) {
  ASSERT_NO_FATAL_FAILURE(PlayAnHourIn());
  ASSERT_TRUE(PumpUntil([&] { return presenter_.log.Size() >= 45; }, milliseconds(10000)));

  // Inside the group: a step while playing pauses; then one picture at a time, both ways.
  auto [sent, a] = StepBy(1);
  EXPECT_EQ(control().state(), ControlState::kPaused);
  EXPECT_TRUE(sent.empty());
  const auto keptBefore = viewer_->decode.Totals().keptShown;
  struct Expected {
    int step;
    int frameFromA;
  } walk[] = {{1, 1}, {-1, 0}, {-1, -1}, {1, 0}, {1, 1}, {1, 2}};
  for (const Expected& e : walk) {
    const auto [stepSent, shown] = StepBy(e.step);
    EXPECT_TRUE(stepSent.empty()) << "a step inside the group asks the recorder nothing";
    EXPECT_EQ(shown.frame, a.frame + e.frameFromA) << "step " << e.step << " to " << e.frameFromA;
    EXPECT_EQ(shown.seconds, a.seconds);
  }
  EXPECT_EQ(viewer_->decode.Totals().keptShown - keptBefore, 4u) << "two back, two forward again from the kept";

  // A paused jump lands on its group's first picture; back from it, the group before.
  size_t shown = presenter_.log.Size();
  control().JumpFrom(MomentOf(a.seconds), -5);
  ASSERT_TRUE(StateBecomes(ControlState::kPaused));
  const recorder::MarkerPayload groupStart = StillPictureAfter(shown);
  EXPECT_EQ(groupStart.seconds, a.seconds - 5);
  const PackedMoment before = MomentOf(groupStart.seconds - 1);
  auto [backSent, last] = StepBy(-1);
  const SearchResult found = viewer_->session.dispatcher().LastSearchResult();
  EXPECT_EQ(backSent, (RequestLogCutter::Texts{"REQ_PLAY_STOP", "REQ_SEARCH_TIME at=" + AtText(before.date, before.time),
                                               "REQ_PLAY_START at=" + AtText(found.date, found.time) + " group=0"}));
  EXPECT_EQ(last.seconds, groupStart.seconds - 1);
  EXPECT_EQ(control().state(), ControlState::kPaused);
  // The last picture of the group before: one back is the one before it, and two forward is
  // the first picture of the group stepped back from, queued behind it.
  EXPECT_EQ(StepBy(-1).second.frame, last.frame - 1);
  EXPECT_EQ(StepBy(1).second.frame, last.frame);
  const auto [forwardSent, next] = StepBy(1);
  EXPECT_TRUE(forwardSent.empty());
  EXPECT_EQ(next.frame, last.frame + 1);
  EXPECT_EQ(next.seconds, groupStart.seconds);

  // At the recording's first group there is nothing before.
  shown = presenter_.log.Size();
  control().JumpFrom(MomentOf(first_ + 2), -60);
  ASSERT_TRUE(StateBecomes(ControlState::kPaused));
  ASSERT_EQ(StillPictureAfter(shown).seconds, first_);
  viewer_->outcomes.ClearRecords();
  const auto [edgeSent, edge] = StepBy(-1, false);
  EXPECT_TRUE(edgeSent.empty());
  EXPECT_EQ(edge.seconds, first_);
  EXPECT_EQ(viewer_->outcomes.StatusHistory(), std::vector<std::string>{status::kRecordingStart});

  // Play goes on from the picture shown.
  control().Play();
  ASSERT_TRUE(StateBecomes(ControlState::kPlaying));
  const size_t shownBefore = presenter_.log.Size();
  ASSERT_TRUE(PumpUntil([&] { return presenter_.log.Size() >= shownBefore + 10; }, milliseconds(5000)));
  control().Disconnect();
}

// Backward at real time: the pictures come last to first, group before group, the shown time
// runs back about as fast as the wall clock, and Backspace then Play plays forward again.
TEST_F(PictureSteps, ReversePlayShowsThePicturesLastToFirstGroupBeforeGroup) {
  ASSERT_NO_FATAL_FAILURE(PlayAnHourIn());
  ASSERT_TRUE(PumpUntil([&] { return presenter_.log.Size() >= 45; }, milliseconds(10000)));

  const size_t from = presenter_.log.Size();
  RequestLogCutter::Texts sent = log_->RequestsOf([&] {
    control().PlayReverse();
    EXPECT_EQ(control().state(), ControlState::kPlaying);
    EXPECT_TRUE(control().Reverse());
    PumpUntil([] { return false; }, milliseconds(3000));
    control().Pause();
  });
  const auto speed = viewer_->outcomes.Last<outcome::SpeedChanged>();
  ASSERT_TRUE(speed);
  EXPECT_TRUE(speed->reverse);
  const std::vector<recorder::MarkerPayload> shown = presenter_.log.Since(from);
  ASSERT_GE(shown.size(), 30u);
  // Each group is decoded once: its pictures come with falling frame numbers, and the frame
  // numbers rise only where the group before, played anew, begins.
  int groupsBefore = 0;
  for (size_t i = 1; i < shown.size(); ++i) {
    EXPECT_LE(shown[i].seconds, shown[i - 1].seconds) << i;
    if (shown[i].frame > shown[i - 1].frame) ++groupsBefore;
  }
  std::erase(sent, std::string(RequestLogCutter::kGoAheadText));
  ASSERT_EQ(sent.size(), 3u * static_cast<size_t>(groupsBefore));
  for (size_t i = 0; i < sent.size(); i += 3) {
    EXPECT_EQ(sent[i], "REQ_PLAY_STOP");
    EXPECT_EQ(sent[i + 1].rfind("REQ_SEARCH_TIME", 0), 0u) << sent[i + 1];
    EXPECT_EQ(sent[i + 2].rfind("REQ_PLAY_START", 0), 0u) << sent[i + 2];
  }
  const uint32_t back = shown.front().seconds - shown.back().seconds;
  EXPECT_GE(groupsBefore, 2);
  EXPECT_GE(back, 2u);
  EXPECT_LE(back, 4u) << "three seconds of reverse play at real time";

  // Forward again from the picture shown.
  control().ForwardRealTime();
  EXPECT_FALSE(control().Reverse());
  EXPECT_EQ(control().state(), ControlState::kPaused);
  const recorder::MarkerPayload last = StillPictureAfter(0);
  const size_t before = presenter_.log.Size();
  control().Play();
  ASSERT_TRUE(PumpUntil([&] { return presenter_.log.Size() >= before + 20; }, milliseconds(5000)));
  const std::vector<recorder::MarkerPayload> forward = presenter_.log.All();
  EXPECT_EQ(forward[before].frame, last.frame + 1) << "on from the picture shown, not from the newest decoded";
  EXPECT_GE(forward[before].seconds, last.seconds);
  EXPECT_GT(forward.back().frame, forward[before].frame);

  // A jump while the kept pictures are still played on lands without them.
  control().PlayReverse();
  PumpUntil([] { return false; }, milliseconds(1500));
  control().Pause();
  control().ForwardRealTime();
  const recorder::MarkerPayload held = StillPictureAfter(0);
  control().Play();
  control().JumpFrom(MomentOf(held.seconds), -60);
  ASSERT_TRUE(StateBecomes(ControlState::kPlaying));
  const size_t landed = presenter_.log.Size();
  ASSERT_TRUE(PumpUntil([&] { return presenter_.log.Size() > landed; }, milliseconds(5000)));
  EXPECT_EQ(presenter_.log.Since(landed).front().seconds, held.seconds - 60);
  control().Disconnect();
}

}  // namespace
}  // namespace orvix::test
