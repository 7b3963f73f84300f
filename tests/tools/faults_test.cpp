// Each fault flag, seen from the client's side of the socket.

#include <gtest/gtest.h>

#include "wire/message_ids.h"
#include "wire/media_record.h"
#include "tests/tools/support/running_recorder.h"
#include "tests/tools/support/stream_capture.h"
#include "tools/recorder/faults.h"

namespace orvix::test {
namespace {

using namespace std::chrono_literals;

// Each test builds its own recorder with one set of fault flags through StartLive, so recorder_ is
// held by pointer and created only once the flags are known.
class Faults : public testing::Test {
 protected:
  // Starts the recorder, logs in and starts live video of group 0.
  void StartLive(const recorder::FaultOptions& faults) {
    auto options = TestOptions();
    options.faults = faults;
    // The recorder must exist before Connect, since its port is only known once it is running.
    recorder_ = std::make_unique<RunningRecorder>(options);
    ASSERT_TRUE(client_.Connect(recorder_->port()));
    ASSERT_TRUE(client_.LogIn());
    ASSERT_TRUE(client_.Send(BuildLiveStartRequest(0)));
    auto ack = client_.Read();
    ASSERT_TRUE(ack);
    ASSERT_EQ(ack->id(), ACK);
  }
  // Reads messages until `records` media records have come; false if the stream ended first.
  bool ReadMediaRecords(int records) {
    // n advances only on RSP_LIVE_MEDIA, so stream-info and other messages are read and dropped
    // without counting; for example, five records preceded by one stream-info take six reads.
    for (int n = 0; n < records;) {
      auto m = client_.Read();
      if (!m) return false;
      if (m->id() == RSP_LIVE_MEDIA) ++n;
    }
    return true;
  }

  // The next live media record: a stream-info record may come first (a new second starts in
  // the middle of a group), whole and well framed.
  std::optional<Message> NextLiveMedia() {
    auto m = client_.Read();
    // At most one stream-info record is skipped, and its header marks are checked on the way.
    if (m && m->id() == RSP_LIVE_INFO) {
      EXPECT_TRUE(HasValidMarks(m->header));
      m = client_.Read();
    }
    return m;
  }

  // Declared before client_, so it is destroyed after it, as members go in reverse order: the
  // client's socket closes while the recorder still runs.
  std::unique_ptr<RunningRecorder> recorder_;
  RecorderClient client_;
};

TEST_F(Faults, CloseAfterRecords) {
  StartLive({.closeAfterRecords = 5});
  ASSERT_TRUE(ReadMediaRecords(5));
  // Five records and no more: nothing arrives within two seconds, and the client then sees the
  // socket closed.
  EXPECT_FALSE(client_.Read(2000ms));
  EXPECT_TRUE(client_.closed());
}

TEST_F(Faults, GarbageMidStreamThenTheStreamGoesOn) {
  StartLive({.garbageAfterRecords = 3});
  ASSERT_TRUE(ReadMediaRecords(3));
  // The garbage is not a framed message, so it is read as raw bytes of exactly kGarbageLength,
  // each equal to kGarbageByte.
  const auto garbage = client_.ReadRaw(recorder::kGarbageLength, 2000ms);
  ASSERT_EQ(garbage.size(), static_cast<size_t>(recorder::kGarbageLength));
  for (uint8_t b : garbage) EXPECT_EQ(b, recorder::kGarbageByte);
  auto next = NextLiveMedia();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->id(), RSP_LIVE_MEDIA);
  EXPECT_TRUE(HasValidMarks(next->header));
}

TEST_F(Faults, OversizedBodyIsAnnouncedThenTheStreamGoesOn) {
  StartLive({.oversizeAfterRecords = 2});
  ASSERT_TRUE(ReadMediaRecords(2));
  // The test expects a media header announcing kOversizeBodyLength with an empty body, followed by
  // a normal record.
  auto header = client_.Read(2000ms, 1 << 20);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->id(), RSP_LIVE_MEDIA);
  EXPECT_EQ(header->header.bodyLength, recorder::kOversizeBodyLength);
  EXPECT_TRUE(header->body.empty());
  auto next = NextLiveMedia();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->id(), RSP_LIVE_MEDIA);
}

TEST_F(Faults, StallKeepsTheConnectionOpenAndSilent) {
  StartLive({.stallAfterRecords = 3});
  ASSERT_TRUE(ReadMediaRecords(3));
  // The stall also silences answers: even a keep-alive, normally acknowledged, gets nothing within
  // 700 ms, while the socket stays open.
  ASSERT_TRUE(client_.Send(BuildEmptyRequest(REQ_KEEP_ALIVE)));
  EXPECT_FALSE(client_.Read(700ms));
  EXPECT_FALSE(client_.closed());
}

TEST_F(Faults, StallThatEndsGoesOnWithTheStream) {
  StartLive({.stallAfterRecords = 3, .stallForMs = 800});
  ASSERT_TRUE(ReadMediaRecords(3));
  // With an 800 ms stall, a 400 ms read falls wholly inside it; NextLiveMedia's default wait then
  // outlasts the rest.
  EXPECT_FALSE(client_.Read(400ms)) << "silent while the stall lasts";
  auto next = NextLiveMedia();
  ASSERT_TRUE(next) << "the stream goes on after it";
  EXPECT_FALSE(client_.closed());
}

TEST_F(Faults, DribbledStreamArrivesIntact) {
  StartLive({.dribble = true});
  ClientDecoder decoder;
  // With dribble set, each message arrives in pieces; CaptureStream must still put three whole
  // video records together and decode them.
  const Capture c = CaptureStream(client_, decoder, 3, 3000ms);
  ASSERT_EQ(c.video.size(), 3u);
  for (const auto& r : c.video) {
    ASSERT_TRUE(r.frame);
    EXPECT_TRUE(r.frame->QuadrantMarker(1));
  }
}

// No fixture here, because StartLive logs in and this test must time the login answer itself:
// nothing within 100 ms of a 400 ms delay, then an ACK naming REQ_LOGIN.
TEST(RecorderFaults, LateLoginAnswer) {
  auto options = TestOptions();
  options.faults.loginDelayMs = 400;
  RunningRecorder recorder(options);
  RecorderClient client;
  ASSERT_TRUE(client.Connect(recorder.port()));
  ASSERT_TRUE(client.Send(BuildLoginRequest("admin", "1234")));
  EXPECT_FALSE(client.Read(100ms));
  auto ack = client.Read(3000ms);
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->id(), ACK);
  EXPECT_EQ(FirstWord(*ack), REQ_LOGIN);
}

}  // namespace
}  // namespace orvix::test
