// Streams whose content misbehaves or is unusual, sent on demand by the recorder simulator:
// time stamps that jump back, jump forward by an hour or repeat (live pictures go on at the
// recorder's pace; no picture is held back for the length of a jump), and a recorder clock
// that crosses midnight and the new year or a daylight-saving change (each picture carries
// the time the operator is to see, never out of order, never a wrong date), a channel count
// that changes between connections, and sound without pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/status_texts.h"
#include "tests/support/headless_viewer.h"
#include "tests/tools/support/running_recorder.h"
#include "tools/headless/event_pump.h"
#include "tools/recorder/recorder_time.h"

namespace orvix {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct StampRow {
  const char* name;
  int64_t jumpTicks;  // 90 kHz
};

const StampRow kStampRows[] = {
    {"JumpBackTenSeconds", -10 * 90000},
    {"JumpForwardAnHour", 3600LL * 90000},
    {"RepeatedStamp", -3003},
    {"JumpForwardTwoSeconds", 2 * 90000},
};

void PrintTo(const StampRow& row, std::ostream* out) { *out << row.name; }

class StampFaults : public testing::TestWithParam<StampRow> {};

TEST_P(StampFaults, LivePicturesGoOnAtTheRecordersPace) {
  const StampRow& row = GetParam();
  recorder::RecorderOptions o = test::TestOptions();
  o.gopFrames = 60;  // the jump falls in the middle of a group, far from the next key frame
  o.faults.stampJumpAfterPictures = 15;
  o.faults.stampJumpTicks = row.jumpTicks;
  test::RunningRecorder recorder(o);
  ASSERT_TRUE(recorder.listening());
  test::HeadlessViewer v(recorder.port());
  v.connection.Connect();
  ASSERT_TRUE(PumpUntil([&] { return v.decode.Totals().pictures >= 16; }, milliseconds(10000)));

  // Two seconds after the jump: about sixty pictures at 29.97 a second, none held back for
  // the jump (a wait for the jumped time would show none for the rest of the group).
  const Clock::time_point start = Clock::now();
  const uint64_t from = v.decode.Totals().pictures;
  PumpFor(milliseconds(2000));
  const uint64_t shown = v.decode.Totals().pictures - from;
  std::printf("[stamps] %-22s %llu pictures in %.2f s after the jump\n", row.name,
              static_cast<unsigned long long>(shown), std::chrono::duration<double>(Clock::now() - start).count());
  EXPECT_GE(shown, 45u);
  EXPECT_LE(shown, 75u) << "pictures raced ahead of the recorder's pace";
  EXPECT_EQ(v.view.Status(), status::kConnectionSuccess);
  v.connection.Disconnect();
  EXPECT_TRUE(PumpUntil([&] { return !v.connection.IsResetting() && !v.connection.HasWorkers(); }));
}

INSTANTIATE_TEST_SUITE_P(Rows, StampFaults, testing::ValuesIn(kStampRows),
                         [](const testing::TestParamInfo<StampRow>& info) { return std::string(info.param.name); });

// Keeps the shown time of every picture, on the decode thread.
class ShownTimes : public FramePresenter {
 public:
  void Present(const ComposedFrame&, const DateTimeRecord& shown) override {
    std::lock_guard guard(lock_);
    times_.push_back(shown);
  }
  std::vector<DateTimeRecord> Times() const {
    std::lock_guard guard(lock_);
    return times_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<DateTimeRecord> times_;
};

std::string Text(const DateTimeRecord& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u(%u) %02u:%02u:%02u", t.year, t.month, t.day, t.dayOfWeek, t.hour,
                t.minute, t.second);
  return text;
}

struct ClockRow {
  const char* name;
  const char* start;  // the recorder's clock at start-up, in its base time (zone 0)
  const char* dst;    // the daylight-saving rule; empty: none
  std::vector<std::string> shown;  // the distinct shown times, in order
};

const ClockRow kClockRows[] = {
    {"AcrossMidnightAndTheNewYear", "2026-12-31T23:59:58", "",
     {"2026-12-31(4) 23:59:58", "2026-12-31(4) 23:59:59", "2027-01-01(5) 00:00:00", "2027-01-01(5) 00:00:01"}},
    // The second Sunday of March at 02:00 the shown time skips an hour...
    {"IntoDaylightSaving", "2026-03-08T01:59:58", "3.2.0.0.2,11.1.0.0.2,60",
     {"2026-03-08(0) 01:59:58", "2026-03-08(0) 01:59:59", "2026-03-08(0) 03:00:00", "2026-03-08(0) 03:00:01"}},
    // ...and the first Sunday of November, at 02:00 shown time, 01:00 comes again.
    {"OutOfDaylightSaving", "2026-11-01T00:59:58", "3.2.0.0.2,11.1.0.0.2,60",
     {"2026-11-01(0) 01:59:58", "2026-11-01(0) 01:59:59", "2026-11-01(0) 01:00:00", "2026-11-01(0) 01:00:01"}},
};

void PrintTo(const ClockRow& row, std::ostream* out) { *out << row.name; }

class RecorderClockCrossing : public testing::TestWithParam<ClockRow> {};

TEST_P(RecorderClockCrossing, PicturesCarryTheShownTimeInOrder) {
  const ClockRow& row = GetParam();
  recorder::RecorderOptions o = test::TestOptions();
  o.clockStart = recorder::ParseMoment(row.start);
  ASSERT_TRUE(o.clockStart);
  if (*row.dst) {
    TimeInfo rule;
    ASSERT_TRUE(recorder::ParseDstRule(row.dst, rule));
    o.dst = rule;
  }
  test::RunningRecorder recorder(o);
  ASSERT_TRUE(recorder.listening());
  ShownTimes shown;
  Session::Options options;
  options.presenter = &shown;
  test::HeadlessViewer v(recorder.port(), options);
  v.connection.Connect();
  ASSERT_TRUE(PumpUntil([&] { return shown.Times().size() >= 4 * 30; }, milliseconds(10000)));
  v.connection.Disconnect();

  std::vector<std::string> distinct;
  for (const DateTimeRecord& t : shown.Times()) {
    if (distinct.empty() || distinct.back() != Text(t)) distinct.push_back(Text(t));
  }
  // The connection starts a moment after the clock: compare from the first time of the row.
  const auto first = std::find(distinct.begin(), distinct.end(), row.shown.front());
  ASSERT_NE(first, distinct.end()) << distinct.front();
  const std::vector<std::string> seen(first, std::min(distinct.end(), first + static_cast<std::ptrdiff_t>(row.shown.size())));
  EXPECT_EQ(seen, row.shown);
}

// The recorder on the same address has another channel count on the next connection (it was
// replaced, or set up again): each connection enables the buttons of its own channels.
TEST(ChannelCountBetweenConnections, EachConnectionEnablesItsOwnChannels) {
  recorder::RecorderOptions o = test::TestOptions();
  uint16_t port = 0;
  std::unique_ptr<test::HeadlessViewer> v;
  for (const uint32_t channels : {16u, 4u, 8u, 16u}) {
    o.channels = channels;
    test::RunningRecorder recorder(o);
    ASSERT_TRUE(recorder.listening());
    if (!v) {
      port = recorder.port();
      o.port = port;  // the later recorders take the same port
      v = std::make_unique<test::HeadlessViewer>(port);
    }
    v->view.ClearRecords();
    v->connection.Connect();
    ASSERT_TRUE(PumpUntil([&] { return v->view.Status() == status::kConnectionSuccess; }, milliseconds(10000)));
    const uint64_t from = v->decode.Totals().pictures;
    ASSERT_TRUE(PumpUntil([&] { return v->decode.Totals().pictures >= from + 3; }, milliseconds(10000))) << channels;
    EXPECT_EQ(v->view.ChannelButtons(), channels);
    v->connection.Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return !v->connection.IsResetting() && !v->connection.HasWorkers(); }));
  }
}

// Sound and no pictures at all: the sound records come through (to the player while audio is
// on), no picture is made up, the link stays up and ends cleanly. On the form the watchdog
// tells the operator "NO VIDEO" once its limit has passed.
TEST(AudioWithoutVideo, SoundComesThroughAndNoPictureIsShown) {
  recorder::RecorderOptions o = test::TestOptions();
  o.audio = true;
  o.faults.noVideo = true;
  test::RunningRecorder recorder(o);
  ASSERT_TRUE(recorder.listening());
  test::HeadlessViewer v(recorder.port());
  v.state.audioEnabled = true;
  v.connection.Connect();
  ASSERT_TRUE(PumpUntil([&] { return v.decode.Totals().audioRecords >= 60; }, milliseconds(10000)))
      << v.decode.Totals().audioRecords << " sound records";
  EXPECT_EQ(v.decode.Totals().pictures, 0u);
  EXPECT_EQ(v.view.Status(), status::kConnectionSuccess);
  EXPECT_TRUE(v.connection.IsEstablished());
  v.connection.Disconnect();
  EXPECT_TRUE(PumpUntil([&] { return !v.connection.IsResetting() && !v.connection.HasWorkers(); }));
  EXPECT_TRUE(v.session.records().IsEmpty());
}

// Key frames made large by a filler unit the decoder skips: a record just below the link's
// 1 MiB body buffer is shown like any other; one above it can never be taken in whole, so
// the link is given up as unframeable with "CONNECTION FAILURE" rather than read in part.
struct LargeRecordRow {
  const char* name;
  uint32_t padding;
  bool shown;
};

const LargeRecordRow kLargeRecordRows[] = {
    {"JustBelowTheBodyBuffer", 1000 * 1000, true},
    {"AboveTheBodyBuffer", 1100 * 1000, false},
};

void PrintTo(const LargeRecordRow& row, std::ostream* out) { *out << row.name; }

class LargeRecords : public testing::TestWithParam<LargeRecordRow> {};

TEST_P(LargeRecords, ShownWhenTheyFitElseAClearFailure) {
  const LargeRecordRow& row = GetParam();
  recorder::RecorderOptions o = test::TestOptions();
  o.faults.padKeyFrames = row.padding;
  test::RunningRecorder recorder(o);
  ASSERT_TRUE(recorder.listening());
  test::HeadlessViewer v(recorder.port());
  v.connection.Connect();
  if (row.shown) {
    ASSERT_TRUE(PumpUntil([&] { return v.decode.Totals().keyFrames >= 3 && v.decode.Totals().pictures >= 25; },
                          milliseconds(10000)))
        << v.decode.Totals().pictures << " pictures";
    EXPECT_EQ(v.view.StatusHistory(), (std::vector<std::string>{status::kPleaseWait, status::kConnectionSuccess}));
    v.connection.Disconnect();
  } else {
    ASSERT_TRUE(PumpUntil([&] { return v.view.Status() == status::kConnectionFailure; }, milliseconds(10000)))
        << v.view.Status();
    EXPECT_EQ(v.decode.Totals().pictures, 0u);
  }
  EXPECT_TRUE(PumpUntil([&] { return !v.connection.IsResetting() && !v.connection.HasWorkers(); }));
  EXPECT_TRUE(v.session.records().IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, LargeRecords, testing::ValuesIn(kLargeRecordRows),
                         [](const testing::TestParamInfo<LargeRecordRow>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Rows, RecorderClockCrossing, testing::ValuesIn(kClockRows),
                         [](const testing::TestParamInfo<ClockRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvix
