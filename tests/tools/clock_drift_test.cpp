// A recorder whose clock runs fast or slow: its frame rate is true to its own clock, so the
// pictures per second of the machine's clock, and the time stamps with them, move with the
// drift, while its stream-info seconds still change every 30 pictures of its own.

#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "wire/media_record.h"
#include "wire/message_ids.h"
#include "tests/tools/support/client_picture.h"
#include "tests/tools/support/recorder_client.h"
#include "tests/tools/support/running_recorder.h"
#include "tools/recorder/recorder_time.h"

namespace orvix::test {
namespace {

using Steady = std::chrono::steady_clock;

struct Drift {
  const char* name;
  double ppm;
};

void PrintTo(const Drift& d, std::ostream* os) { *os << d.name; }

class ClockDrift : public testing::TestWithParam<Drift> {};

TEST_P(ClockDrift, PicturesStampsAndSecondsFollowTheRecordersClock) {
  const Drift drift = GetParam();
  auto options = TestOptions();
  options.clockDriftPpm = drift.ppm;
  RunningRecorder recorder(options);
  RecorderClient client;
  ASSERT_TRUE(client.Connect(recorder.port()));
  ASSERT_TRUE(client.LogIn());
  ASSERT_TRUE(client.Send(BuildLiveStartRequest(0)));

  // The first pictures wait for the encoder to open: measure from the tenth on.
  constexpr int kSkipped = 10, kMeasured = 100;
  ClientDecoder info;
  Steady::time_point firstAt, lastAt;
  uint32_t firstStamp = 0, lastStamp = 0;
  std::map<int64_t, int> picturesPerSecond;  // stream-info second -> pictures stamped with it
  for (int pictures = 0; pictures < kSkipped + kMeasured;) {
    auto m = client.Read();
    ASSERT_TRUE(m) << "picture " << pictures;
    if (m->id() == RSP_LIVE_INFO) info.OnStreamInfo(m->body);
    if (m->id() != RSP_LIVE_MEDIA) continue;
    const auto now = Steady::now();
    MediaRecordHeader h;
    ASSERT_TRUE(ReadMediaRecordHeader(m->body.data(), m->body.size(), h));
    if (pictures >= kSkipped) {
      if (pictures == kSkipped) {
        firstAt = now;
        firstStamp = h.timeStamp;
      }
      lastAt = now;
      lastStamp = h.timeStamp;
      const auto second = recorder::UnpackSeconds(info.streamInfo().date(), info.streamInfo().time());
      ASSERT_TRUE(second);
      ++picturesPerSecond[*second];
    }
    ++pictures;
  }

  const double machineSeconds = std::chrono::duration<double>(lastAt - firstAt).count();
  const double rate = 1.0 + drift.ppm * 1e-6;
  // A few milliseconds of arrival jitter on a span of over three seconds stay well inside 3%,
  // and a drift of 10% is far outside it.
  EXPECT_NEAR((kMeasured - 1) / machineSeconds / (30000.0 / 1001.0), rate, 0.03) << "pictures per second";
  EXPECT_NEAR((lastStamp - firstStamp) / 90000.0 / machineSeconds, rate, 0.03) << "stamp seconds per second";

  // Every whole second of the recorder's clock inside the run holds 29.97 of its pictures.
  ASSERT_GE(picturesPerSecond.size(), 3u);
  const auto last = std::prev(picturesPerSecond.end());
  for (auto it = std::next(picturesPerSecond.begin()); it != last; ++it) {
    EXPECT_GE(it->second, 29) << "second " << it->first;
    EXPECT_LE(it->second, 30) << "second " << it->first;
  }
}

INSTANTIATE_TEST_SUITE_P(Drifts, ClockDrift,
                         testing::Values(Drift{"Exact", 0.0}, Drift{"Fast", 100000.0}, Drift{"Slow", -100000.0}),
                         [](const testing::TestParamInfo<Drift>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvix::test
