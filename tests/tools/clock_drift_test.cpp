// A recorder whose clock runs fast or slow: its frame rate is true to its own clock, so the
// pictures per second of the machine's clock, and the time stamps with them, move with the
// drift, while its stream-info seconds still change every 30 pictures of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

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

// The middle value of the whole seconds inside a run (the first and the last are partial).
// A busy machine can hold the simulator back for a moment and let it send a few pictures
// late at once: that moves one or two seconds, never the median.
int MedianOfInnerSeconds(const std::map<int64_t, int>& perSecond) {
  std::vector<int> inner;
  for (auto it = perSecond.begin(); it != perSecond.end(); ++it) {
    if (it != perSecond.begin() && std::next(it) != perSecond.end()) inner.push_back(it->second);
  }
  if (inner.empty()) return 0;
  std::nth_element(inner.begin(), inner.begin() + static_cast<long>(inner.size() / 2), inner.end());
  return inner[inner.size() / 2];
}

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

  // The first pictures wait for the encoder to open: count from the tenth on, for five and a
  // half seconds of the machine's clock.
  constexpr int kSkipped = 10;
  constexpr auto kRun = std::chrono::milliseconds(5500);
  ClientDecoder info;
  std::optional<Steady::time_point> start;
  std::optional<uint32_t> previousStamp;
  std::map<int64_t, int> perMachineSecond;   // whole machine seconds since the first counted picture
  std::map<int64_t, int> perRecorderSecond;  // the stream-info second each picture is stamped with
  for (int pictures = 0; !start || Steady::now() - *start < kRun;) {
    auto m = client.Read();
    ASSERT_TRUE(m) << "picture " << pictures;
    if (m->id() == RSP_LIVE_INFO) info.OnStreamInfo(m->body);
    if (m->id() != RSP_LIVE_MEDIA) continue;
    const auto now = Steady::now();
    MediaRecordHeader h;
    ASSERT_TRUE(ReadMediaRecordHeader(m->body.data(), m->body.size(), h));
    // The stamps count the recorder's own frame periods, whatever its clock's drift.
    if (previousStamp) {
      EXPECT_EQ(h.timeStamp - *previousStamp, 3003u);
    }
    previousStamp = h.timeStamp;
    if (++pictures <= kSkipped) continue;
    if (!start) start = now;
    ++perMachineSecond[std::chrono::duration_cast<std::chrono::seconds>(now - *start).count()];
    const auto second = recorder::UnpackSeconds(info.streamInfo().date(), info.streamInfo().time());
    ASSERT_TRUE(second);
    ++perRecorderSecond[*second];
  }

  // 29.97 pictures in each second of the recorder's clock, so 30% more or fewer in each of
  // the machine's; the limits leave a picture or two for a busy machine.
  const double perMachine = 30000.0 / 1001.0 * (1.0 + drift.ppm * 1e-6);
  EXPECT_NEAR(MedianOfInnerSeconds(perMachineSecond), perMachine, 2.5) << "pictures per second of the machine";
  EXPECT_NEAR(MedianOfInnerSeconds(perRecorderSecond), 30.0, 2.5) << "pictures per second of the recorder";
}

INSTANTIATE_TEST_SUITE_P(Drifts, ClockDrift,
                         testing::Values(Drift{"Exact", 0.0}, Drift{"Fast", 300000.0}, Drift{"Slow", -300000.0}),
                         [](const testing::TestParamInfo<Drift>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvix::test
