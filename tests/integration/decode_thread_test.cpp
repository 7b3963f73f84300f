// The decode thread fed hand-made streams straight through its record queue: bad units,
// missing parameter sets, a size change from NTSC to PAL, a picture too large to show, a stop
// with a full queue, and the pace at which pictures reach the display.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "media/decode_thread.h"
#include "media/media_log.h"
#include "wire/media_record.h"
#include "tools/headless/event_pump.h"
#include "tests/support/link_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/presented_log.h"
#include "tests/integration/encoded_stream.h"

namespace orvix {
namespace {

class PictureLog : public FramePresenter {
 public:
  void Present(const ComposedFrame& frame, const DateTimeRecord&) override {
    shown_.Add({{frame.header.header.width, frame.header.header.height}, std::chrono::steady_clock::now()});
  }
  size_t Count() const { return shown_.Size(); }
  std::vector<std::pair<int, int>> Sizes() const {
    std::vector<std::pair<int, int>> sizes;
    for (const Shown& s : shown_.All()) sizes.push_back(s.size);
    return sizes;
  }
  std::vector<std::chrono::steady_clock::time_point> Times() const {
    std::vector<std::chrono::steady_clock::time_point> times;
    for (const Shown& s : shown_.All()) times.push_back(s.at);
    return times;
  }

 private:
  struct Shown {
    std::pair<int, int> size;
    std::chrono::steady_clock::time_point at;
  };
  test::PresentedLog<Shown> shown_;
};

using Stream = test::EncodedStream;

struct Harness {
  RecordQueue records;
  AutoResetEvent event;
  StreamState state;
  ParameterSets sets;
  RecorderClock clock;
  test::RecordingSender sender;
  PictureLog pictures;
  DecodeThread thread{{records, event, state, sets, clock, sender}};

  Harness() {
    thread.SetPresenter(&pictures);
  }
  void Queue(const std::vector<uint8_t>& record) {
    ASSERT_TRUE(records.Push(static_cast<uint32_t>(record.size())));
    records.Fill(record.data(), static_cast<uint32_t>(record.size()));
    event.Set();
  }
  bool Shown(size_t n) {
    return PumpUntil([&] { return pictures.Count() >= n; }, std::chrono::milliseconds(10000));
  }
};

TEST(DecodeThread, BadUnitsAndSizeChangesNeverStopThePictures) {
  Harness h;
  Stream ntsc(704, 480, 3003);
  ntsc.LoadInto(h.sets);
  h.thread.Start();
  h.Queue(ntsc.Next(true));
  h.Queue(ntsc.Next(false));
  auto corrupt = ntsc.Next(false);
  for (size_t i = 40; i < corrupt.size(); i += 7) corrupt[i] ^= 0x5A;
  h.Queue(corrupt);
  auto truncated = ntsc.Next(false);
  truncated.resize(truncated.size() / 2);  // its sizes no longer match: not taken apart
  h.Queue(truncated);
  h.Queue(std::vector<uint8_t>(64, 0xEE));  // not a record at all
  h.Queue(ntsc.Next(true));
  ASSERT_TRUE(h.Shown(3)) << h.pictures.Count() << " pictures of " << h.thread.Totals().records << " records";

  // The recorder switches to PAL pictures; the new parameter sets come in band here.
  Stream pal(704, 576, 3600);
  auto key = pal.Next(true);
  std::vector<uint8_t> withSets;
  {
    MediaRecordHeader header;
    ASSERT_TRUE(ReadMediaRecordHeader(key.data(), key.size(), header));
    std::vector<uint8_t> sets(pal.encoder.ConfigRecord().begin() + 24, pal.encoder.ConfigRecord().end());
    std::vector<uint8_t> payload(sets);
    payload.insert(payload.end(), key.begin() + 24, key.end());
    WriteMediaRecord({kStreamTypeVideo, 0, SAMPLE_SYNC_POINT, header.timeStamp, true}, payload.data(), payload.size(),
                     withSets);
  }
  h.Queue(withSets);
  h.Queue(pal.Next(false));
  ASSERT_TRUE(PumpUntil([&] {
    const auto sizes = h.pictures.Sizes();
    return !sizes.empty() && sizes.back() == std::make_pair(704, 576);
  }));
  h.thread.Stop();
  EXPECT_FALSE(h.thread.IsRunning());
}

TEST(DecodeThread, WithoutParameterSetsNothingIsShownAndNothingBreaks) {
  Harness h;  // no stream-info record: no parameter sets, and the stream carries none
  Stream ntsc(352, 240, 3003);
  h.thread.Start();
  for (int i = 0; i < 5; ++i) h.Queue(ntsc.Next(i == 0));
  PumpUntil([&] { return h.thread.Totals().records == 5; });
  EXPECT_EQ(h.thread.Totals().records, 5u);
  EXPECT_EQ(h.pictures.Count(), 0u);
  h.thread.Stop();
}

TEST(DecodeThread, StopsWithinARecordWhenTheQueueIsFull) {
  Harness h;
  Stream ntsc(352, 240, 3003);
  ntsc.LoadInto(h.sets);
  const auto key = ntsc.Next(true);
  for (uint32_t i = 0; i < RecordQueue::kSlotCount - 1; ++i) h.Queue(i % 30 == 0 ? key : ntsc.Next(false));
  h.thread.Start();
  ASSERT_TRUE(h.Shown(2));
  h.thread.Stop();
  EXPECT_LT(h.thread.Totals().records, 100u);  // it did not drain the 899 records first
}

// A problem that keeps every picture from being shown is told once, to its owner and to the
// log, not at every frame.
TEST(DecodeThread, APictureTooLargeIsReportedOnceNotAtEveryFrame) {
  test::LogCapture log(lcMedia());
  Harness h;
  std::mutex lock;
  std::vector<DecodeProblem> reports;
  h.thread.SetProblemReporter([&](DecodeProblem problem) {
    std::lock_guard guard(lock);
    reports.push_back(problem);
  });
  Stream big(DecodeThread::kMaxPictureWidth + 16, 480, 3003);
  big.LoadInto(h.sets);
  h.thread.Start();
  for (int i = 0; i < 4; ++i) h.Queue(big.Next(i == 0));
  ASSERT_TRUE(PumpUntil([&] { return h.thread.Totals().records == 4; }));
  h.thread.Stop();
  EXPECT_EQ(h.pictures.Count(), 0u);
  std::lock_guard guard(lock);
  EXPECT_EQ(reports, std::vector<DecodeProblem>{DecodeProblem::kPictureTooLarge});
  EXPECT_EQ(log.Count("larger than the display's frame"), 1u);
}

// Pictures reach the display at the stream's pace, not as fast as they arrive.
TEST(DecodeThread, PicturesFollowTheTimeStamps) {
  for (uint32_t ticks : {3003u, 3600u}) {
    Harness h;
    h.state.frameTicks = ticks;
    Stream s(352, 240, ticks);
    s.LoadInto(h.sets);
    for (int i = 0; i < 60; ++i) h.Queue(s.Next(i % 30 == 0));  // two groups, all at once
    h.thread.Start();
    ASSERT_TRUE(h.Shown(60));
    h.thread.Stop();
    const auto times = h.pictures.Times();
    std::vector<double> gaps;
    for (size_t i = 1; i < times.size(); ++i) {
      if (i % 30 == 0) continue;  // a key frame restarts the reference
      gaps.push_back(std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count());
    }
    const double mean = std::accumulate(gaps.begin(), gaps.end(), 0.0) / static_cast<double>(gaps.size());
    const double expected = ticks == 3600 ? 40.0 : 33.0;
    EXPECT_NEAR(mean, expected, 4.0) << "frame ticks " << ticks;
  }
}

// A display too slow for the speed asked (each picture takes 10 ms to show, 16x leaves 2 ms):
// the rest of a group is passed over once the pictures fall behind, and every group's first
// picture is still shown, in order. At real time the same display shows every picture.
TEST(DecodeThread, PlaybackTooFastToShowPassesOverTheRestOfAGroup) {
  class SlowDisplay : public FramePresenter {
   public:
    void Present(const ComposedFrame&, const DateTimeRecord&) override {}
    void PresentStamped(const ComposedFrame&, const DateTimeRecord&, uint32_t stamp) override {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      stamps_.Add(stamp);
    }
    std::vector<uint32_t> Stamps() const { return stamps_.All(); }

   private:
    test::PresentedLog<uint32_t> stamps_;
  };
  constexpr int kGroups = 4;
  Stream s(352, 240, 3003);
  std::vector<std::vector<uint8_t>> records;
  for (int i = 0; i < kGroups * 30; ++i) records.push_back(s.Next(i % 30 == 0));
  for (const uint32_t eighths : {128u, kNormalSpeedEighths}) {
    SCOPED_TRACE(eighths);
    Harness h;
    SlowDisplay display;
    h.thread.SetPresenter(&display);
    s.LoadInto(h.sets);
    h.state.streamMode = kStreamSearch;
    h.state.speedEighths = eighths;
    for (const auto& record : records) h.Queue(record);  // sent ahead, as in playback
    h.thread.Start();
    const uint32_t lastKey = (kGroups - 1) * 30 * 3003;
    ASSERT_TRUE(PumpUntil([&] { const auto d = display.Stamps(); return !d.empty() && d.back() >= lastKey; },
                          std::chrono::milliseconds(20000)));
    if (eighths == kNormalSpeedEighths) {
      ASSERT_TRUE(PumpUntil([&] { return display.Stamps().size() == records.size(); }));
    }
    h.thread.Stop();
    const std::vector<uint32_t> shown = display.Stamps();
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    for (int g = 0; g < kGroups; ++g) {
      EXPECT_NE(std::find(shown.begin(), shown.end(), static_cast<uint32_t>(g * 30 * 3003)), shown.end()) << "group " << g;
    }
    const uint64_t skipped = h.thread.Totals().skippedRecords;
    if (eighths == kNormalSpeedEighths) {
      EXPECT_EQ(skipped, 0u);
    } else {
      EXPECT_GT(skipped, 0u);
      EXPECT_LT(shown.size(), records.size() / 2);
    }
  }
}

}  // namespace
}  // namespace orvix
