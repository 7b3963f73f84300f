// The stream's date and time as the recorder tells them: the client stamps every picture with
// the time of the last stream-info record in front of it, so that time must be the moment each
// picture shows, also for the pictures of a group that runs across a second, live and in
// playback, NTSC and PAL.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "wire/message_ids.h"
#include "wire/requests.h"
#include "wire/response_bodies.h"
#include "tests/tools/support/running_recorder.h"
#include "tests/tools/support/stream_capture.h"
#include "tools/recorder/recorder_time.h"

namespace orvix::test {
namespace {

using namespace std::chrono_literals;

struct Case {
  const char* what;
  bool pal;
  bool playback;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class StreamTime : public testing::TestWithParam<Case> {};

TEST_P(StreamTime, EveryPictureComesAfterTheStreamInfoOfItsOwnSecond) {
  const Case c = GetParam();
  auto options = TestOptions();
  options.pal = c.pal;
  RunningRecorder recorder(options);
  RecorderClient client;
  ASSERT_TRUE(client.Connect(recorder.port()));
  ASSERT_TRUE(client.LogIn());
  if (c.playback) {
    const auto at = recorder::PackSeconds(recorder.recording().First() + 600);
    ASSERT_TRUE(client.Send(BuildSearchTimeRequest(at.date, at.time)));
    auto result = client.ReadUntil(RSP_SEARCH_RESULT);
    ASSERT_TRUE(result);
    uint8_t body[kSearchResultBodySize];
    ASSERT_EQ(result->body.size(), sizeof body);
    std::copy(result->body.begin(), result->body.end(), body);
    ASSERT_TRUE(client.Send(BuildPlayStartRequest(ParseSearchResult(body), 0)));
  } else {
    ASSERT_TRUE(client.Send(BuildLiveStartRequest(0)));
  }

  // A group of ten pictures lasts a third of a second or more: 45 pictures run across at
  // least one second in the middle of a group.
  ClientDecoder decoder;
  const Capture capture = CaptureStream(client, decoder, 45, 2000ms, [&] {
    if (c.playback) client.Send(BuildGoAheadAck());
  });
  ASSERT_EQ(capture.video.size(), 45u);
  std::set<uint32_t> seconds;
  for (size_t i = 0; i < capture.video.size(); ++i) {
    const CapturedRecord& r = capture.video[i];
    ASSERT_TRUE(r.frame) << i;
    const auto marker = r.frame->QuadrantMarker(0);
    ASSERT_TRUE(marker) << i;
    EXPECT_EQ(marker->recorded, c.playback);
    const auto stamped = recorder::UnpackSeconds(r.streamInfo.date(), r.streamInfo.time());
    ASSERT_TRUE(stamped) << i;
    EXPECT_EQ(*stamped, static_cast<int64_t>(marker->seconds)) << c.what << ", picture " << i;
    seconds.insert(marker->seconds);
  }
  EXPECT_GE(seconds.size(), 2u) << "the pictures must run across a second";
}

INSTANTIATE_TEST_SUITE_P(LiveAndPlayback, StreamTime,
                         testing::Values(Case{"live NTSC", false, false}, Case{"live PAL", true, false},
                                         Case{"playback NTSC", false, true}, Case{"playback PAL", true, true}),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.playback ? "Playback" : "Live") +
                                  (info.param.pal ? "Pal" : "Ntsc");
                         });

}  // namespace
}  // namespace orvix::test
