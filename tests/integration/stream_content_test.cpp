// Streams whose content misbehaves or is unusual, sent on demand by the recorder simulator:
// time stamps that jump back, jump forward by an hour or repeat (live pictures go on at the
// recorder's pace; no picture is held back for the length of a jump), and a recorder clock
// that crosses midnight and the new year or a daylight-saving change (each picture carries
// the time the operator is to see, never out of order, never a wrong date), a channel count
// that changes between connections, and sound without pictures. Pictures that change size,
// parameter sets or the sets' numbers mid-stream are each shown whole, every camera in its
// quadrant, with the stamp of the moment painted into them.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ui/status_texts.h"
#include "wire/calendar.h"
#include "tests/support/headless_viewer.h"
#include "tests/support/presented_log.h"
#include "tests/tools/support/client_picture.h"
#include "tests/tools/support/running_recorder.h"
#include "tools/headless/event_pump.h"
#include "tools/recorder/recorder_time.h"
#include "wire/packed_date_time.h"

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
  v.Connect();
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
  EXPECT_EQ(v.outcomes.Status(), status::kConnectionSuccess);
  v.control.Disconnect();
  EXPECT_TRUE(PumpUntil([&] { return !v.control.IsResetting() && !v.control.HasWorkers(); }));
}

INSTANTIATE_TEST_SUITE_P(Rows, StampFaults, testing::ValuesIn(kStampRows),
                         [](const testing::TestParamInfo<StampRow>& info) { return std::string(info.param.name); });

// Keeps the shown time of every picture, on the decode thread.
class ShownTimes : public FramePresenter {
 public:
  void Present(const ComposedFrame&, const DateTimeRecord& shown) override { times_.Add(shown); }
  std::vector<DateTimeRecord> Times() const { return times_.All(); }

 private:
  test::PresentedLog<DateTimeRecord> times_;
};

std::string Text(const DateTimeRecord& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u(%u) %02u:%02u:%02u", t.year, t.month, t.day, t.dayOfWeek, t.hour,
                t.minute, t.second);
  return text;
}

struct ClockRow {
  const char* name;
  const char* start;  // the recorder's clock at start-up, in its base time (zone 0): a few
                      // seconds ahead of the row's times, so a slow start-up still sees them
  const char* dst;    // the daylight-saving rule; empty: none
  std::vector<std::string> shown;  // the distinct shown times, in order
};

const ClockRow kClockRows[] = {
    {"AcrossMidnightAndTheNewYear", "2026-12-31T23:59:54", "",
     {"2026-12-31(4) 23:59:58", "2026-12-31(4) 23:59:59", "2027-01-01(5) 00:00:00", "2027-01-01(5) 00:00:01"}},
    // The second Sunday of March at 02:00 the shown time skips an hour...
    {"IntoDaylightSaving", "2026-03-08T01:59:54", "3.2.0.0.2,11.1.0.0.2,60",
     {"2026-03-08(0) 01:59:58", "2026-03-08(0) 01:59:59", "2026-03-08(0) 03:00:00", "2026-03-08(0) 03:00:01"}},
    // ...and the first Sunday of November, at 02:00 shown time, 01:00 comes again.
    {"OutOfDaylightSaving", "2026-11-01T00:59:54", "3.2.0.0.2,11.1.0.0.2,60",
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
  v.Connect();
  const auto sawLast = [&] {
    for (const DateTimeRecord& t : shown.Times()) {
      if (Text(t) == row.shown.back()) return true;
    }
    return false;
  };
  ASSERT_TRUE(PumpUntil(sawLast, milliseconds(20000))) << "never shown: " << row.shown.back();
  v.control.Disconnect();

  std::vector<std::string> distinct;
  for (const DateTimeRecord& t : shown.Times()) {
    if (distinct.empty() || distinct.back() != Text(t)) distinct.push_back(Text(t));
  }
  // The connection starts after the clock: compare from the first time of the row.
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
    v->outcomes.ClearRecords();
    v->Connect();
    ASSERT_TRUE(PumpUntil([&] { return v->outcomes.Status() == status::kConnectionSuccess; }, milliseconds(10000)));
    const uint64_t from = v->decode.Totals().pictures;
    ASSERT_TRUE(PumpUntil([&] { return v->decode.Totals().pictures >= from + 3; }, milliseconds(10000))) << channels;
    EXPECT_EQ(v->outcomes.ChannelButtons(), channels);
    v->control.Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return !v->control.IsResetting() && !v->control.HasWorkers(); }));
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
  v.Connect();
  ASSERT_TRUE(PumpUntil([&] { return v.decode.Totals().audioRecords >= 60; }, milliseconds(10000)))
      << v.decode.Totals().audioRecords << " sound records";
  EXPECT_EQ(v.decode.Totals().pictures, 0u);
  EXPECT_EQ(v.outcomes.Status(), status::kConnectionSuccess);
  EXPECT_TRUE(v.connection.IsEstablished());
  v.control.Disconnect();
  EXPECT_TRUE(PumpUntil([&] { return !v.control.IsResetting() && !v.control.HasWorkers(); }));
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
  v.Connect();
  if (row.shown) {
    ASSERT_TRUE(PumpUntil([&] { return v.decode.Totals().keyFrames >= 3 && v.decode.Totals().pictures >= 25; },
                          milliseconds(10000)))
        << v.decode.Totals().pictures << " pictures";
    EXPECT_EQ(v.outcomes.StatusHistory(), (std::vector<std::string>{status::kPleaseWait, status::kConnectionSuccess}));
    v.control.Disconnect();
  } else {
    ASSERT_TRUE(PumpUntil([&] { return v.outcomes.Status() == status::kConnectionFailure; }, milliseconds(10000)))
        << v.outcomes.Status();
    EXPECT_EQ(v.decode.Totals().pictures, 0u);
  }
  EXPECT_TRUE(PumpUntil([&] { return !v.control.IsResetting() && !v.control.HasWorkers(); }));
  EXPECT_TRUE(v.session.records().IsEmpty());
}

// What each shown picture held: its size, the marker read from each quadrant, the shown time.
struct ShownPicture {
  int width = 0;
  int height = 0;
  std::optional<recorder::MarkerPayload> markers[4];
  DateTimeRecord shown{};
};

class PictureReader : public FramePresenter {
 public:
  void Present(const ComposedFrame& frame, const DateTimeRecord& shown) override {
    scratch_.width = frame.header.header.width;
    scratch_.height = frame.header.header.height;
    scratch_.bgr.resize(frame.Bytes());
    frame.CopyTo(scratch_.bgr.data());
    ShownPicture p;
    p.width = scratch_.width;
    p.height = scratch_.height;
    for (int slot = 0; slot < 4; ++slot) p.markers[slot] = scratch_.QuadrantMarker(slot);
    p.shown = shown;
    std::lock_guard guard(lock_);
    pictures_.push_back(p);
  }
  std::vector<ShownPicture> Pictures() const {
    std::lock_guard guard(lock_);
    return pictures_;
  }
  size_t Count() const {
    std::lock_guard guard(lock_);
    return pictures_.size();
  }

 private:
  test::ClientFrame scratch_;  // decode thread only
  mutable std::mutex lock_;
  std::vector<ShownPicture> pictures_;
};

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

struct FormatRow {
  const char* name;
  std::vector<recorder::StreamFormat> steps;
  std::vector<std::string> sizes;  // the sizes shown, in order, from the start
};

// Two groups of ten pictures per format: a change every twentieth picture, at a key frame.
constexpr uint32_t kGroupsPerFormat = 2;
constexpr uint32_t kPicturesPerFormat = 20;

const FormatRow kFormatRows[] = {
    {"PictureSizeChanges",
     {{1920, 1080, "baseline"}, {352, 240, "baseline"}, {704, 480, "baseline"}},
     {"704x480", "1920x1080", "352x240", "704x480", "1920x1080"}},
    // Same size, other parameter sets: the entropy coder changes to CABAC, then 8x8 transforms
    // come in, then back to the first sets.
    {"NewParameterSetsAtTheSameSize",
     {{704, 480, "main"}, {704, 480, "high"}, {704, 480, "baseline"}},
     {"704x480"}},
    // A PAL-height picture after a smaller one, then back.
    {"SizeChangesThroughPal", {{704, 576, "main"}, {704, 480, "baseline"}}, {"704x480", "704x576", "704x480"}},
    // A restarted encoder renumbers its parameter sets: the slices name picture parameter set 1
    // at the same size and coding, then 0 again at another size, then 1 with CABAC.
    {"NewPictureParameterSetId",
     {{704, 480, "baseline", 1}, {1920, 1080, "baseline", 0}, {704, 480, "main", 1}},
     {"704x480", "1920x1080", "704x480"}},
};

void PrintTo(const FormatRow& row, std::ostream* out) { *out << row.name; }

class FormatChanges : public testing::TestWithParam<FormatRow> {};

TEST_P(FormatChanges, EveryPictureShownWholeWithItsCamerasAndStamp) {
  const FormatRow& row = GetParam();
  recorder::RecorderOptions o = test::TestOptions();
  o.faults.formatSteps = row.steps;
  o.faults.formatStepGroups = kGroupsPerFormat;
  test::RunningRecorder recorder(o);
  ASSERT_TRUE(recorder.listening());
  PictureReader reader;
  Session::Options options;
  options.presenter = &reader;
  test::HeadlessViewer v(recorder.port(), options);
  v.Connect();
  // Four changes and half a format more.
  const size_t wanted = 4 * kPicturesPerFormat + kPicturesPerFormat / 2;
  ASSERT_TRUE(PumpUntil([&] { return reader.Count() >= wanted; }, milliseconds(15000))) << reader.Count();
  EXPECT_EQ(v.outcomes.Status(), status::kConnectionSuccess);
  v.control.Disconnect();
  EXPECT_TRUE(PumpUntil([&] { return !v.control.IsResetting() && !v.control.HasWorkers(); }));

  const std::vector<ShownPicture> pictures = reader.Pictures();
  std::vector<std::string> sizes;
  std::optional<uint32_t> previous;
  for (const ShownPicture& p : pictures) {
    const std::string size = SizeText(p.width, p.height);
    if (sizes.empty() || sizes.back() != size) sizes.push_back(size);
    // Each camera in its quadrant, all four from the same recorder picture.
    ASSERT_TRUE(p.markers[0]) << size << " after picture " << (previous ? *previous : 0);
    const uint32_t frame = p.markers[0]->frame;
    for (int slot = 0; slot < 4; ++slot) {
      ASSERT_TRUE(p.markers[slot]) << size << ", picture " << frame << ", quadrant " << slot;
      EXPECT_EQ(p.markers[slot]->channel, static_cast<uint32_t>(slot + 1)) << size << ", picture " << frame;
      EXPECT_EQ(p.markers[slot]->frame, frame) << size << ", quadrant " << slot;
    }
    // None lost at a change.
    if (previous) {
      EXPECT_EQ(frame, *previous + 1) << size;
    }
    previous = frame;
    // The stamp is the moment painted into the picture (zone 0, no daylight saving).
    DateTimeRecord painted{};
    const recorder::PackedMoment at = recorder::PackSeconds(p.markers[0]->seconds);
    UnpackDateTime(at.date, at.time, painted);
    painted.dayOfWeek = RecordFromSeconds(p.markers[0]->seconds).dayOfWeek;
    EXPECT_EQ(Text(p.shown), Text(painted)) << size << ", picture " << frame;
  }
  const std::vector<std::string> seen(sizes.begin(),
                                      sizes.begin() + static_cast<std::ptrdiff_t>(std::min(sizes.size(), row.sizes.size())));
  EXPECT_EQ(seen, row.sizes);
  // The size changes fall on the recorder's format changes.
  for (size_t i = 1; i < pictures.size(); ++i) {
    if (pictures[i].width != pictures[i - 1].width || pictures[i].height != pictures[i - 1].height) {
      EXPECT_EQ(pictures[i].markers[0]->frame % kPicturesPerFormat, 0u) << SizeText(pictures[i].width, pictures[i].height);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, FormatChanges, testing::ValuesIn(kFormatRows),
                         [](const testing::TestParamInfo<FormatRow>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Rows, LargeRecords, testing::ValuesIn(kLargeRecordRows),
                         [](const testing::TestParamInfo<LargeRecordRow>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Rows, RecorderClockCrossing, testing::ValuesIn(kClockRows),
                         [](const testing::TestParamInfo<ClockRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvix
