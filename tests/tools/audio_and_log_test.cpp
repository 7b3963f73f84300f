// Audio records beside the video, and the JSON request log.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <unistd.h>

#include "wire/message_ids.h"
#include "wire/packed_date_time.h"
#include "tests/tools/support/running_recorder.h"
#include "tests/tools/support/stream_capture.h"
#include "tools/recorder/audio_tone.h"

namespace orvix::test {
namespace {

using namespace std::chrono_literals;

TEST(RecorderAudio, ToneRecordsFitTheViewersBufferAndNameTheGroup) {
  auto options = TestOptions();
  options.audio = true;
  RunningRecorder recorder(options);
  RecorderClient client;
  ASSERT_TRUE(client.Connect(recorder.port()));
  ASSERT_TRUE(client.LogIn());
  ASSERT_TRUE(client.Send(BuildLiveStartRequest(2)));
  ClientDecoder decoder;
  const Capture c = CaptureStream(client, decoder, 30);
  ASSERT_EQ(c.video.size(), 30u);
  ASSERT_GE(c.audio.size(), 29u);

  std::vector<int16_t> samples;
  for (const auto& a : c.audio) {
    EXPECT_EQ(a.message.id(), RSP_LIVE_MEDIA);
    // Each mu-law byte becomes four 16-bit samples at 32 kHz in the viewer.
    EXPECT_LE(a.header.payloadLength * 8, 4096u);
    EXPECT_GT(a.header.payloadLength, 0u);
    const uint8_t* payload = a.message.body.data() + a.header.headerSize;
    // The samples start headerSize bytes into the message body, past the record's own header, and
    // each mu-law byte is decoded to one linear sample.
    for (uint32_t i = 0; i < a.header.payloadLength; ++i) samples.push_back(recorder::MuLawToLinear(payload[i]));
  }
  // Audio and video share the stream clock.
  EXPECT_EQ(c.audio[0].header.timeStamp, c.video[0].header.timeStamp);
  int crossings = 0;
  // Counts sign changes between neighbouring samples.
  for (size_t i = 1; i < samples.size(); ++i) crossings += (samples[i - 1] < 0) != (samples[i] < 0);
  const double seconds = static_cast<double>(samples.size()) / recorder::kAudioSampleRate;
  // A tone crosses zero twice per cycle, so 800 crossings over one second of samples give 400 Hz.
  const double frequency = crossings / 2.0 / seconds;
  EXPECT_NEAR(frequency, recorder::ToneFrequency(2), 30.0);
}

TEST(RecorderAudio, MuLawRoundTripKeepsTheSignal) {
  for (int v : {0, 100, -100, 1000, -1000, 8000, -8000, 32000, -32000}) {
    const int back = recorder::MuLawToLinear(recorder::LinearToMuLaw(static_cast<int16_t>(v)));
    // Mu-law steps grow with loudness, so the allowed error does too: 8 at zero, 8000 / 16 + 8 =
    // 508 at 8000.
    EXPECT_NEAR(back, v, std::abs(v) / 16 + 8) << v;
  }
}

TEST(RecorderLog, EachRequestIsOneJsonLine) {
  char path[] = "/tmp/orvix_recorder_log_XXXXXX";
  // mkstemp fills in the Xs and creates the file; it is closed at once so the recorder can open it
  // by its path.
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  {
    // The recorder lives only inside this block, so the log is read after it is gone.
    auto options = TestOptions();
    options.logFile = path;
    RunningRecorder recorder(options);
    RecorderClient client;
    ASSERT_TRUE(client.Connect(recorder.port()));
    ASSERT_TRUE(client.LogIn("admin", "1234"));
    ASSERT_TRUE(client.Send(BuildLiveStartRequest(1)));
    ASSERT_TRUE(client.ReadUntil(RSP_LIVE_MEDIA));
    // This search is answered with RSP_ERROR, which the log should show as error_sent with code 8.
    ASSERT_TRUE(client.Send(BuildSearchTimeRequest(PackDate(2009, 3, 7), PackTime(13, 45, 9))));
    ASSERT_TRUE(client.ReadUntil(RSP_ERROR));
  }
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ::unlink(path);
  auto has = [&](const std::string& a, const std::string& b) {
    for (const auto& l : lines) {
      // One whole JSON object per line: the line must start with '{', end with '}' and hold both
      // fragments.
      if (l.front() == '{' && l.back() == '}' && l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("\"name\":\"REQ_LOGIN\"", "\"user\":\"admin\""));
  // A request the test never sends itself, yet the log must hold it.
  EXPECT_TRUE(has("\"name\":\"REQ_TIME_INFO\"", "\"id\":145"));
  EXPECT_TRUE(has("\"name\":\"REQ_LIVE_START\"", "\"group\":1"));
  // The packed date and time are logged readably, with the seconds zero-padded from 9 to 09.
  EXPECT_TRUE(has("\"name\":\"REQ_SEARCH_TIME\"", "\"at\":\"2009-03-07 13:45:09\""));
  EXPECT_TRUE(has("\"name\":\"error_sent\"", "\"code\":8"));
}

}  // namespace
}  // namespace orvix::test
