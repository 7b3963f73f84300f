#include "media/frame_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace orvix {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::milliseconds;
constexpr uint32_t kNormalSpeed = 8;

TEST(FramePacer, WaitsForTheRecordersPace) {
  struct Case {
    const char* name;
    bool pal;
    uint32_t ticks;
    uint32_t stampStep;
    int decodeMs;
    uint32_t expectedMs;
    uint32_t waitMs;
  } cases[] = {
      {"NTSC one frame, 10 ms to decode", false, 3003, 3003, 10, 33, 23},
      {"PAL two frames in one step", true, 3600, 7200, 5, 80, 75},
      {"same stamp adds nothing", false, 3003, 0, 0, 0, 0},
      {"late record does not wait", false, 3003, 3003, 50, 33, 0},
      {"part of a frame counts as none", true, 3600, 3599, 0, 0, 0},
  };
  for (const Case& c : cases) {
    FramePacer pacer;
    const Clock::time_point t0{};
    pacer.KeyFrame(90000);
    pacer.Measure(t0 + milliseconds(1000));  // the key frame restarts the reference
    EXPECT_EQ(pacer.waitMs(), 0u) << c.name;
    pacer.Frame(90000 + c.stampStep, c.ticks, c.pal);
    pacer.Measure(t0 + milliseconds(1000 + c.decodeMs));
    EXPECT_EQ(static_cast<uint32_t>(pacer.expectedMs()), c.expectedMs) << c.name;
    EXPECT_EQ(pacer.waitMs(), c.waitMs) << c.name;
  }
}

TEST(FramePacer, NtscGroupOfThirtyStandsFor990Ms) {
  FramePacer pacer;
  pacer.KeyFrame(0);
  for (uint32_t i = 1; i < 31; ++i) pacer.Frame(i * 3003, 3003, false);
  EXPECT_EQ(pacer.expectedMs(), 990.0f);
  EXPECT_EQ(pacer.frameCount(), 31u);
}

TEST(FramePacer, KeyFrameIsHeldForOneFrameWhenRecordsAreQueuedAhead) {
  FramePacer pacer;
  const Clock::time_point t0{};
  // A first group teaches the pacer the frame interval (NTSC: 33 ms).
  pacer.KeyFrame(0);
  pacer.Measure(t0);
  for (uint32_t i = 1; i < 30; ++i) {
    pacer.Frame(i * 3003, 3003, false);
    pacer.Measure(t0 + milliseconds(33 * i - 32));
  }
  // The next key frame, decoded at once from a full queue: the record after it waits a frame,
  // and the one after that another frame measured from the key frame.
  const Clock::time_point key = t0 + milliseconds(990);
  pacer.KeyFrame(30 * 3003);
  pacer.Measure(key);
  EXPECT_EQ(pacer.waitMs(), 33u);
  pacer.Frame(31 * 3003, 3003, false);
  pacer.Measure(key + milliseconds(34));
  EXPECT_EQ(pacer.waitMs(), 32u) << "the second picture of the group shows two frames after the key frame";
}

// A first group of 30 NTSC records shown on time from t0; the next key frame is due at
// t0 + 957 ms (29 frames of 33 ms).
void PlayFirstGroup(FramePacer& pacer, Clock::time_point t0) {
  pacer.KeyFrame(0);
  pacer.Measure(t0, t0);
  for (uint32_t i = 1; i < 30; ++i) {
    pacer.Frame(i * 3003, 3003, false);
    pacer.Measure(t0 + milliseconds(33 * i), t0 + milliseconds(33 * i));
  }
}

TEST(FramePacer, KeyFrameKeepsTheGroupClockOnlyWhenItWasWaitingForThePacing) {
  struct Case {
    const char* name;
    int arrivedMs;  // when the key frame arrived, from t0
    int decodedMs;  // when it was decoded
    uint32_t waitMs;
  } cases[] = {
      {"queued while the pacing overslept: catches up", 950, 977, 13},
      {"queued, decoded on time: as a restart", 950, 957, 33},
      {"arrived late (slow recorder clock, late network): restarts", 970, 977, 33},
      {"far behind: no wait until back in step", 100, 1100, 0},
  };
  for (const Case& c : cases) {
    FramePacer pacer;
    const Clock::time_point t0{};
    PlayFirstGroup(pacer, t0);
    pacer.KeyFrame(30 * 3003);
    pacer.Measure(t0 + milliseconds(c.decodedMs), t0 + milliseconds(c.arrivedMs));
    EXPECT_EQ(pacer.waitMs(), c.waitMs) << c.name;
  }
}

// A live stream of `frames` pictures, one every `periodMs` of the wall clock, shown by a decode
// thread whose decode takes a millisecond and whose every wait oversleeps by `oversleepMs` (a
// busy machine). Returns the delay from each record's arrival to its picture. `arrivalShiftMs`
// moves single records' arrivals (a late key frame).
struct LiveRun {
  bool pal = false;
  double ppm = 0;
  int oversleepMs = 0;
  uint32_t frames = 18000;
  std::function<double(uint32_t)> arrivalShiftMs = [](uint32_t) { return 0.0; };
  bool live = true;
};

std::vector<double> DelaysOf(const LiveRun& run) {
  FramePacer pacer;
  const Clock::time_point t0{};
  const uint32_t ticks = run.pal ? 3600 : 3003;
  const double periodMs = ticks / 90.0 / (1.0 + run.ppm * 1e-6);
  Clock::time_point free = t0;  // when the decode thread may take the next record
  std::vector<double> delays;
  for (uint32_t k = 0; k < run.frames; ++k) {
    const double arrivalMs = k * periodMs + run.arrivalShiftMs(k);
    const Clock::time_point arrival = t0 + std::chrono::microseconds(static_cast<int64_t>(arrivalMs * 1000.0));
    const Clock::time_point start = std::max(free, arrival);
    if (k % 30 == 0) pacer.KeyFrame(k * ticks);
    else pacer.Frame(k * ticks, ticks, run.pal);
    const Clock::time_point shown = start + milliseconds(1);
    pacer.Measure(shown, arrival, run.live);
    const uint32_t wait = pacer.waitMs();
    free = shown + milliseconds(wait + (wait > 0 ? run.oversleepMs : 0));
    delays.push_back(std::chrono::duration<double, std::milli>(shown - arrival).count());
  }
  return delays;
}

double WorstOf(const std::vector<double>& delays, size_t from, size_t to) {
  return *std::max_element(delays.begin() + static_cast<std::ptrdiff_t>(from), delays.begin() + static_cast<std::ptrdiff_t>(to));
}

// Ten minutes of live NTSC and PAL whose recorder clock runs fast or slow: the time from a
// record's arrival to its picture must stay within a frame or two, not grow. PAL has no
// margin: its 40 ms pace is the recorder's own, so a fast recorder clock sends a little more
// often than the pacing shows.
TEST(FramePacer, LiveDelayStaysBoundedWithDriftAndOversleepingWaits) {
  for (const bool pal : {false, true}) {
    for (const double ppm : {0.0, 1000.0, -1000.0}) {
      for (const int oversleepMs : {0, 4, 12}) {
        SCOPED_TRACE(testing::Message() << (pal ? "PAL " : "NTSC ") << ppm << " ppm, waits oversleep " << oversleepMs << " ms");
        LiveRun run;
        run.pal = pal;
        run.ppm = ppm;
        run.oversleepMs = oversleepMs;
        const std::vector<double> delays = DelaysOf(run);
        const double periodMs = (pal ? 40.0 : 33.37) / (1.0 + ppm * 1e-6);
        EXPECT_LE(WorstOf(delays, delays.size() - 1800, delays.size()), 2 * periodMs + oversleepMs + 1)
            << "the last minute's longest delay";
      }
    }
  }
}

// A key frame sent 72 ms late, the pictures behind it on time: in live video the delay it left
// is gone within the next group; during playback the arrivals do not set the pace.
TEST(FramePacer, LiveDelayLeftByALateKeyFrameEndsWithTheNextGroup) {
  LiveRun run;
  run.frames = 300;
  run.arrivalShiftMs = [](uint32_t k) { return k == 60 ? 72.0 : 0.0; };
  const std::vector<double> live = DelaysOf(run);
  EXPECT_GT(WorstOf(live, 61, 90), 60.0) << "the rest of the late key frame's group is held to its clock";
  // The next key frame and the one picture queued behind it are shown at once; after them the
  // pictures follow their arrivals.
  EXPECT_LE(WorstOf(live, 92, 300), 2.0) << "from the next group on, pictures follow their arrival";
  run.live = false;
  const std::vector<double> played = DelaysOf(run);
  EXPECT_GT(WorstOf(played, 91, 120), 60.0) << "playback keeps its clock";
}

// Playback at `eighths` of real time with the records queued far ahead (the recorder sends a
// group ahead of the go-ahead), each decoded in `decodeMs`: when each picture is shown, in ms
// from the start, for `wallSeconds` of the clock.
std::vector<double> PlaybackShows(uint32_t eighths, bool pal, double wallSeconds, double decodeMs = 0.5,
                                  int oversleepMs = 0) {
  FramePacer pacer;
  pacer.SetSpeed(eighths);
  const Clock::time_point t0{};
  const uint32_t ticks = pal ? 3600 : 3003;
  const auto decode = std::chrono::microseconds(static_cast<int64_t>(decodeMs * 1000.0));
  Clock::time_point free = t0;
  std::vector<double> shows;
  for (uint32_t k = 0; std::chrono::duration<double>(free - t0).count() < wallSeconds; ++k) {
    if (k % 30 == 0) pacer.KeyFrame(k * ticks);
    else pacer.Frame(k * ticks, ticks, pal);
    const Clock::time_point shown = free + decode;
    pacer.Measure(shown, t0, false);
    shows.push_back(std::chrono::duration<double, std::milli>(shown - t0).count());
    const uint32_t wait = pacer.waitMs();
    free = shown + milliseconds(wait + (wait > 0 ? oversleepMs : 0));
  }
  return shows;
}

// Over a minute of the clock the stream time shown runs at the speed asked, within 2% (the
// pictures' whole-millisecond intervals alone make real time 1% fast), with waits that
// oversleep or not and on both standards.
TEST(FramePacer, PlaybackSpeedSetsTheShownTimesPace) {
  for (const bool pal : {false, true}) {
    for (const uint32_t eighths : {1u, 2u, 4u, 8u, 16u, 32u, 64u, 128u}) {
      for (const int oversleepMs : {0, 1}) {
        SCOPED_TRACE(testing::Message() << (pal ? "PAL " : "NTSC ") << eighths << "/8, oversleep " << oversleepMs);
        const std::vector<double> shows = PlaybackShows(eighths, pal, 60.0, 0.5, oversleepMs);
        const double frameMs = (pal ? 3600 : 3003) / 90.0;
        const double streamMs = static_cast<double>(shows.size() - 1) * frameMs;
        const double rate = streamMs / (shows.back() - shows.front());
        EXPECT_NEAR(rate / (eighths / 8.0), 1.0, 0.02);
      }
    }
  }
}

// Slower than real time every picture is held evenly: the spacing stays within 2 ms of the
// stream's interval over the speed, and real time is paced exactly as before.
TEST(FramePacer, SlowPlaybackSpacesThePicturesEvenly) {
  for (const uint32_t eighths : {1u, 2u, 4u}) {
    SCOPED_TRACE(testing::Message() << eighths << "/8");
    const std::vector<double> shows = PlaybackShows(eighths, false, 60.0);
    const double ideal = 3003 / 90.0 / (eighths / 8.0);
    std::vector<double> errors;
    for (size_t i = 1; i < shows.size(); ++i) errors.push_back(std::abs(shows[i] - shows[i - 1] - ideal));
    std::sort(errors.begin(), errors.end());
    EXPECT_LE(errors[errors.size() * 99 / 100], 2.0) << "p99 of the spacing error";
  }
  FramePacer atOne, unset;
  atOne.SetSpeed(kNormalSpeed);
  for (FramePacer* p : {&atOne, &unset}) {
    p->KeyFrame(0);
    for (uint32_t i = 1; i < 31; ++i) p->Frame(i * 3003, 3003, false);
  }
  EXPECT_EQ(atOne.expectedMs(), unset.expectedMs());
}

TEST(FramePacer, StampWrapAndStampGoingBack) {
  FramePacer pacer;
  pacer.KeyFrame(0xFFFFFFFFu - 1000);
  pacer.Frame(2003, 3003, false);  // wrapped: still one frame later
  EXPECT_EQ(pacer.expectedMs(), 33.0f);

  // A stamp earlier than the last one restarts the group rather than asking for a wait of
  // hours on every following frame; the restart holds its picture one frame like a key frame.
  pacer.KeyFrame(900000);
  pacer.Frame(600000, 3003, false);
  EXPECT_EQ(pacer.frameCount(), 1u);
  pacer.Measure(Clock::time_point{} + milliseconds(5));
  EXPECT_EQ(pacer.waitMs(), 33u);
  pacer.Frame(603003, 3003, false);
  EXPECT_EQ(pacer.expectedMs(), 66.0f);
}

// A stamp more than a second ahead of the last one restarts the group like a key frame,
// instead of holding every later picture of the group back by the jump; one second is still
// paced as such.
TEST(FramePacer, StampJumpingAheadRestartsTheGroup) {
  struct Case {
    uint32_t step;
    uint32_t frameCount;
    float expectedMs;
  } cases[] = {
      {90000, 2, 33.0f + 965.0f},  // a second (29 whole frames of 33.3 ms after the held key frame): paced
      {90001, 1, 33.0f},           // just over: restarted, held one frame
      {3600u * 90000u, 1, 33.0f},  // an hour ahead
  };
  for (const Case& c : cases) {
    FramePacer pacer;
    pacer.KeyFrame(0);
    pacer.Frame(3003, 3003, false);  // teaches the pacer the frame interval
    pacer.KeyFrame(6006);
    pacer.Frame(6006 + c.step, 3003, false);
    EXPECT_EQ(pacer.frameCount(), c.frameCount) << c.step;
    EXPECT_FLOAT_EQ(pacer.expectedMs(), c.expectedMs) << c.step;
  }
}

TEST(FramePacer, FirstRecordWithoutKeyFrameStartsTheReference) {
  FramePacer pacer;
  pacer.Frame(12345, 3003, false);
  EXPECT_EQ(pacer.frameCount(), 1u);
  pacer.Measure(Clock::time_point{} + milliseconds(3));
  EXPECT_EQ(pacer.waitMs(), 0u);
}

TEST(PaceWait, EndsOnTimeOrWhenStopped) {
  int readings = 0;
  PaceWait(0, [&] { return ++readings, true; });
  EXPECT_EQ(readings, 0);  // a zero wait returns after the first reading of the clock
  int asked = 0;
  PaceWait(60000, [&] { return ++asked < 5; });  // told to stop at the fifth look
  EXPECT_EQ(asked, 5);
}

}  // namespace
}  // namespace orvix
