// Live video: the stream's framing, and the pictures as the viewer shows them: each channel of
// the group in its own quadrant, right side up, with its marker readable from the pixels.

#include <gtest/gtest.h>

#include <set>

#include "wire/message_ids.h"
#include "wire/media_record.h"
#include "tests/tools/support/stream_capture.h"
#include "tests/tools/support/running_recorder.h"
#include "tools/recorder/marker_code.h"
#include "tools/recorder/recorder_time.h"

namespace orvix::test {
namespace {

using namespace std::chrono_literals;

// Every key frame has a stream-info record right in front of it; pictures follow the frame
// clock; the parameter sets fit the viewer's buffers.
void ExpectLiveFraming(const Capture& c, int gop, uint32_t frameTicks) {
  ASSERT_FALSE(c.video.empty());
  for (size_t i = 0; i < c.all.size(); ++i) {
    const Message& m = c.all[i];
    if (m.id() != RSP_LIVE_MEDIA) continue;
    MediaRecordHeader h;
    ASSERT_TRUE(ReadMediaRecordHeader(m.body.data(), m.body.size(), h));
    if (h.sampleFlags & SAMPLE_SYNC_POINT) {
      ASSERT_GT(i, 0u);
      EXPECT_EQ(c.all[i - 1].id(), RSP_LIVE_INFO) << "message " << i;
    }
  }
  for (size_t i = 0; i < c.video.size(); ++i) {
    const bool key = (c.video[i].header.sampleFlags & SAMPLE_SYNC_POINT) != 0;
    EXPECT_EQ(key, i % gop == 0) << "record " << i;
    if (i > 0) {
      EXPECT_EQ(c.video[i].header.timeStamp - c.video[i - 1].header.timeStamp, frameTicks);
    }
  }
}

struct Standard {
  bool pal;
  int height;
  uint32_t frameTicks;
};

class LiveStream : public testing::TestWithParam<Standard> {};

TEST_P(LiveStream, EachChannelLandsInItsQuadrantRightSideUp) {
  const Standard s = GetParam();
  auto options = TestOptions();
  options.pal = s.pal;
  RunningRecorder recorder(options);
  RecorderClient client;
  ASSERT_TRUE(client.Connect(recorder.port()));
  ASSERT_TRUE(client.LogIn());
  const int64_t startedAt = recorder::NowSeconds();
  ASSERT_TRUE(client.Send(BuildLiveStartRequest(0)));
  auto ack = client.Read();
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->id(), ACK);
  EXPECT_EQ(FirstWord(*ack), REQ_LIVE_START);

  ClientDecoder decoder;
  const Capture c = CaptureStream(client, decoder, 22);
  ASSERT_EQ(c.video.size(), 22u);
  ExpectLiveFraming(c, options.gopFrames, s.frameTicks);

  EXPECT_GT(decoder.parameterSets().Length(), 0u);
  EXPECT_LE(decoder.parameterSets().Length(), ParameterSets::kCapacity);
  EXPECT_LE(decoder.streamInfo().configWords() * 4, kMaxConfigRecordBytes);
  EXPECT_EQ(decoder.streamInfo().channelGroup(), 0u);
  EXPECT_EQ(decoder.streamInfo().title(2)[7], u'0');
  EXPECT_EQ(decoder.streamInfo().title(2)[8], u'3');

  std::optional<uint32_t> previousFrame;
  for (const auto& r : c.video) {
    ASSERT_TRUE(r.frame);
    EXPECT_EQ(r.frame->width, 704);
    EXPECT_EQ(r.frame->height, s.height);
    std::optional<uint32_t> frameNumber;
    for (int slot = 0; slot < 4; ++slot) {
      const auto marker = r.frame->QuadrantMarker(slot);
      ASSERT_TRUE(marker) << "quadrant " << slot;
      EXPECT_EQ(marker->channel, static_cast<uint32_t>(slot + 1));
      EXPECT_FALSE(marker->recorded);
      // A live picture shows the recorder's clock as it was made.
      EXPECT_GE(marker->seconds, static_cast<uint32_t>(startedAt));
      EXPECT_LE(marker->seconds, static_cast<uint32_t>(recorder::NowSeconds()));
      if (frameNumber) {
        EXPECT_EQ(marker->frame, *frameNumber);
      }
      frameNumber = marker->frame;
    }
    if (previousFrame) {
      EXPECT_EQ(*frameNumber, *previousFrame + 1);
    }
    previousFrame = frameNumber;
  }
  // The four colour fields differ, so a quadrant showing the wrong channel is seen.
  const ClientFrame& f = *c.video.back().frame;
  std::set<std::tuple<int, int, int>> colours;
  for (int slot = 0; slot < 4; ++slot) {
    const int x0 = (slot & 1) * f.width / 2, y0 = (slot >> 1) * f.height / 2;
    const uint8_t* p = f.At(x0 + f.width / 2 - 16, y0 + 4);
    colours.insert({p[0] / 32, p[1] / 32, p[2] / 32});
  }
  EXPECT_EQ(colours.size(), 4u);
  // The marker lies inside what the display shows of each quadrant (it hides 4 outer columns).
  EXPECT_GE(recorder::kMarkerLeft, 4);
  EXPECT_LE(recorder::kMarkerLeft + recorder::kMarkerWidth, f.width / 2 - 4);
}

INSTANTIATE_TEST_SUITE_P(Standards, LiveStream,
                         testing::Values(Standard{false, 480, 3003}, Standard{true, 576, 3600}),
                         [](const auto& info) { return std::string(info.param.pal ? "Pal" : "Ntsc"); });

// The plain 2x2 picture (a flag for testing the viewer) does not survive the viewer's field
// split: this is what the field layout exists for.
TEST(LiveStream, PlainPictureIsTornApartByTheFieldSplit) {
  auto options = TestOptions();
  options.layout = recorder::PictureLayout::kPlain;
  RunningRecorder recorder(options);
  RecorderClient client;
  ASSERT_TRUE(client.Connect(recorder.port()));
  ASSERT_TRUE(client.LogIn());
  ASSERT_TRUE(client.Send(BuildLiveStartRequest(0)));
  ClientDecoder decoder;
  const Capture c = CaptureStream(client, decoder, 1);
  ASSERT_EQ(c.video.size(), 1u);
  ASSERT_TRUE(c.video[0].frame);
  for (int slot = 0; slot < 4; ++slot) EXPECT_FALSE(c.video[0].frame->QuadrantMarker(slot)) << slot;
}

TEST(LiveStream, GroupChangeKeepsParameterSetsAndRisingTimeStampsThenStopEndsIt) {
  RunningRecorder recorder(TestOptions());
  RecorderClient client;
  ASSERT_TRUE(client.Connect(recorder.port()));
  ASSERT_TRUE(client.LogIn());
  ASSERT_TRUE(client.Send(BuildLiveStartRequest(0)));
  ClientDecoder decoder;
  const Capture first = CaptureStream(client, decoder, 5);
  ASSERT_EQ(first.video.size(), 5u);
  std::vector<uint8_t> parameterSets(decoder.parameterSets().Data(),
                                     decoder.parameterSets().Data() + decoder.parameterSets().Length());

  ASSERT_TRUE(client.Send(BuildLiveStartRequest(3)));
  // Records of group 0 may still be on their way (a slow reader, as under the sanitizers, finds
  // many of them waiting in the socket); the new group starts with a key frame. Read on until six
  // of the new group have come, up to five seconds of stream.
  Capture second;
  size_t start = 0;
  for (int batch = 0; batch < 8; ++batch) {
    Capture more = CaptureStream(client, decoder, 20);
    for (auto& r : more.video) second.video.push_back(std::move(r));
    while (start < second.video.size() && second.video[start].streamInfo.channelGroup() != 3) ++start;
    if (start + 6 <= second.video.size() || more.video.empty()) break;
  }
  ASSERT_LT(start + 5, second.video.size());
  EXPECT_TRUE(second.video[start].header.sampleFlags & SAMPLE_SYNC_POINT);
  EXPECT_EQ(second.video[start].streamInfo.title(0)[8], u'3');  // "Camera 13"
  for (size_t i = start; i < second.video.size(); ++i) {
    ASSERT_TRUE(second.video[i].frame);
    for (int slot = 0; slot < 4; ++slot) {
      const auto marker = second.video[i].frame->QuadrantMarker(slot);
      ASSERT_TRUE(marker);
      EXPECT_EQ(marker->channel, static_cast<uint32_t>(13 + slot));
    }
  }
  EXPECT_GT(second.video.front().header.timeStamp, first.video.back().header.timeStamp);
  // The viewer keeps the first parameter sets; the new group must decode with them.
  EXPECT_EQ(std::vector<uint8_t>(decoder.parameterSets().Data(),
                                 decoder.parameterSets().Data() + decoder.parameterSets().Length()),
            parameterSets);

  ASSERT_TRUE(client.Send(BuildEmptyRequest(REQ_LIVE_STOP)));
  auto stopAck = client.ReadUntil(ACK);
  ASSERT_TRUE(stopAck);
  EXPECT_EQ(FirstWord(*stopAck), REQ_LIVE_STOP);
  EXPECT_FALSE(client.Read(400ms)) << "no media after the stop";
  EXPECT_FALSE(client.closed());
}

}  // namespace
}  // namespace orvix::test
