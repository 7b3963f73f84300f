// The simulator's audio through the real link, decode thread, audio decoder and audio output
// into a sink that plays on its own thread: the sound is the simulator's tone, the ten
// device buffers go round without a byte lost, with audio off nothing reaches the sink, and
// sound that starts mid-stream plays without holding the pictures up.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#include "link/connection.h"
#include "ui/status_texts.h"
#include "media/audio_player.h"
#include "media/decode_thread.h"
#include "tools/headless/event_pump.h"
#include "tests/support/audio_sink.h"
#include "tests/support/headless_viewer.h"
#include "tests/tools/support/running_recorder.h"
#include "tools/recorder/audio_tone.h"

namespace orvix {
namespace {

using test::RunningRecorder;
using test::SinkDevice;
using test::TestOptions;

// The viewer's audio wiring: the decode thread hands audio payloads to the player.
struct Viewer : test::HeadlessViewer {
  SinkDevice sink;  // outlives the player, which closes it
  AudioPlayer player{sink};
  std::atomic<uint64_t> payloadBytes{0};

  Viewer(uint16_t port, uint32_t audioEnabled) : HeadlessViewer(port) {
    state.audioEnabled = audioEnabled;
    EXPECT_TRUE(player.HasDecoder());
    EXPECT_TRUE(player.Open());
    decode.SetAudioHandler([this](const uint8_t* payload, uint32_t length) {
      payloadBytes += length;
      player.HandleRecord(payload, length);
    });
  }
  ~Viewer() { control.Disconnect(); }
};

// Positive-going zero crossings per second of 32 kHz samples.
double ToneFrequency(const std::vector<int16_t>& s) {
  size_t crossings = 0;
  for (size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0 && s[i] >= 0) ? 1 : 0;
  return static_cast<double>(crossings) * kPcmSampleRate / static_cast<double>(s.size());
}

TEST(AudioPath, TheToneReachesTheSinkThroughRecycledBuffersWithoutLoss) {
  auto options = TestOptions();
  options.audio = true;
  RunningRecorder recorder(options);
  Viewer v(recorder.port(), 1);
  v.Connect();
  // More chunks than device buffers (half a second each): every buffer has been used again.
  constexpr size_t kChunks = AudioOutput::kBufferCount + 2;
  ASSERT_TRUE(PumpUntil([&] { return v.sink.Indexes().size() >= kChunks; }, std::chrono::seconds(20)))
      << v.sink.Indexes().size() << " chunks from " << v.decode.Totals().audioRecords << " audio records";
  v.control.Disconnect();  // the decode thread has ended: nothing feeds any more
  ASSERT_FALSE(v.decode.IsRunning());

  const auto indexes = v.sink.Indexes();
  for (size_t i = 0; i < indexes.size(); ++i) ASSERT_EQ(indexes[i], i % AudioOutput::kBufferCount) << i;
  // Every decoded byte went to the sink or still waits for the next chunk: eight PCM bytes
  // per mu-law byte, none dropped.
  EXPECT_EQ(v.sink.Bytes() + v.player.output().HeldBytes(), v.payloadBytes.load() * kPcmBytesPerInputByte);
  ASSERT_TRUE(PumpUntil([&] { return v.sink.Queued() == 0; }));
  EXPECT_EQ(v.player.output().FreeHeaders(), AudioOutput::kBufferCount);

  const auto samples = v.sink.Samples();
  ASSERT_GT(samples.size(), size_t{kPcmSampleRate} * 5);
  const double expected = recorder::ToneFrequency(0);  // channel group 1
  EXPECT_NEAR(ToneFrequency(samples), expected, expected * 0.03);
  // A tone, not noise or silence: the level the simulator sends (8,000) comes through.
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_GT(peak, 7000);
  EXPECT_LT(peak, 9000);

  // A record longer than one decode call takes is decoded whole, in several calls.
  std::vector<uint8_t> longRecord;
  recorder::ToneGenerator tone;
  tone.Generate(0, 90000 / 8 + 900, longRecord);  // a little over 1,000 bytes
  ASSERT_GT(longRecord.size(), 2 * kMaxInputPerCall);
  const size_t before = v.sink.Bytes() + v.player.output().HeldBytes();
  v.player.HandleRecord(longRecord.data(), static_cast<uint32_t>(longRecord.size()));
  EXPECT_EQ(v.sink.Bytes() + v.player.output().HeldBytes(), before + longRecord.size() * kPcmBytesPerInputByte);

  // A new stream starts with the output empty.
  v.player.Reset();
  EXPECT_EQ(v.player.output().HeldBytes(), 0u);
  EXPECT_EQ(v.player.output().NextHeader(), 0u);
}

TEST(AudioPath, WithAudioOffNothingReachesTheSinkUntilItIsSwitchedOn) {
  auto options = TestOptions();
  options.audio = true;
  RunningRecorder recorder(options);
  Viewer v(recorder.port(), 0);
  v.Connect();
  ASSERT_TRUE(PumpUntil([&] { return v.decode.Totals().audioRecords >= 40; }, std::chrono::seconds(10)));
  EXPECT_EQ(v.payloadBytes.load(), 0u);
  EXPECT_EQ(v.player.output().HeldBytes(), 0u);
  EXPECT_EQ(v.sink.Bytes(), 0u);
  EXPECT_GT(v.decode.Totals().pictures, 0u);  // the pictures went on meanwhile

  v.state.audioEnabled = 1;
  EXPECT_TRUE(PumpUntil([&] { return v.sink.Bytes() > 0; }, std::chrono::seconds(5)));
  v.control.Disconnect();
}

// The recorder starts sending sound a second into the stream (its microphone switched on):
// the tone plays from then on, and the pictures keep the recorder's pace throughout.
TEST(AudioPath, SoundSwitchedOnMidStreamPlaysAndThePicturesGoOn) {
  auto options = TestOptions();
  options.audio = true;
  options.faults.audioFromPicture = 30;
  RunningRecorder recorder(options);
  Viewer v(recorder.port(), 1);
  v.Connect();
  ASSERT_TRUE(PumpUntil([&] { return v.decode.Totals().pictures >= 20; }, std::chrono::seconds(10)));
  EXPECT_EQ(v.decode.Totals().audioRecords, 0u);
  EXPECT_EQ(v.sink.Bytes(), 0u);

  ASSERT_TRUE(PumpUntil([&] { return v.decode.Totals().audioRecords > 0; }, std::chrono::seconds(10)));
  // Two seconds with sound: about sixty pictures at 29.97 a second, as before it came.
  const uint64_t from = v.decode.Totals().pictures;
  PumpFor(std::chrono::milliseconds(2000));
  const uint64_t shown = v.decode.Totals().pictures - from;
  EXPECT_GE(shown, 45u);
  EXPECT_LE(shown, 75u);
  ASSERT_TRUE(PumpUntil([&] { return v.sink.Indexes().size() >= 2; }, std::chrono::seconds(5)))
      << v.sink.Bytes() << " bytes played";
  const auto samples = v.sink.Samples();
  const double expected = recorder::ToneFrequency(0);
  EXPECT_NEAR(ToneFrequency(samples), expected, expected * 0.03);
  EXPECT_EQ(v.outcomes.Status(), status::kConnectionSuccess);
  v.control.Disconnect();
  EXPECT_TRUE(PumpUntil([&] { return !v.control.IsResetting() && !v.control.HasWorkers(); }));
}

// Sound is heard at real time only: faster or slower playback is silent with the audio switch
// left on, and real time brings the sound back.
TEST(AudioPath, PlaybackAwayFromRealTimeIsSilentWithTheSwitchLeftOn) {
  auto options = TestOptions();
  options.audio = true;
  options.recordingDays = 1;
  RunningRecorder recorder(options);
  Viewer v(recorder.port(), 1);
  v.Connect();
  const auto settled = [&](ControlState state) {
    return PumpUntil([&] { return v.control.state() == state && !v.control.IsBusy(); }, std::chrono::seconds(10));
  };
  ASSERT_TRUE(settled(ControlState::kLive));
  v.control.EnterSearch();
  ASSERT_TRUE(settled(ControlState::kSearchMode));
  const RecordRange range = v.session.dispatcher().LastRecordRange();
  v.control.PlayFrom(range.firstDate, range.firstTime, 0);
  const auto heard = [&] {
    const uint64_t from = v.payloadBytes.load();
    return PumpUntil([&] { return v.payloadBytes.load() > from; }, std::chrono::seconds(10));
  };
  ASSERT_TRUE(heard()) << "real time";
  for (const uint32_t eighths : {16u, 4u}) {
    SCOPED_TRACE(eighths);
    v.control.SetSpeed(eighths);
    PumpFor(std::chrono::milliseconds(100));  // a record handed over as the speed changed
    const uint64_t bytes = v.payloadBytes.load();
    const uint64_t records = v.decode.Totals().audioRecords;
    ASSERT_TRUE(PumpUntil([&] { return v.decode.Totals().audioRecords > records + 10; }, std::chrono::seconds(10)));
    EXPECT_EQ(v.payloadBytes.load(), bytes);
    EXPECT_TRUE(v.state.audioEnabled.load());
  }
  v.control.SetSpeed(kNormalSpeedEighths);
  EXPECT_TRUE(heard()) << "real time again";
}

}  // namespace
}  // namespace orvix
