#pragma once
// Makes the messages of one video frame for the current group: a stream-info record in front
// of every key frame and of the first frame of every new second (the client's shown time only
// moves when one arrives), the media record, and with audio on one audio record covering the
// frame's playing time. One producer serves a whole connection, so time stamps rise across
// group changes, live and playback, and the parameter sets change only when the stream is
// asked to change format (a new encoder, its sets in-band in its first key frame).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/recorder/audio_tone.h"
#include "tools/recorder/encoder.h"
#include "tools/recorder/motion_events.h"
#include "tools/recorder/options.h"

namespace orvix::recorder {

struct StreamMessage {
  uint16_t id = 0;
  std::vector<uint8_t> body;
  bool mediaRecord = false;  // counts for the fault flags
};

struct FrameRequest {
  int group = 0;
  bool playback = false;
  int64_t seconds = 0;  // moment shown (live: now; playback: the recorded moment)
  // How far into that second the picture is, in 90 kHz ticks (0..89999): the events scene
  // places its objects by it; no other scene reads it, so it changes no byte of theirs.
  uint32_t subSecondTicks = 0;
  bool keyFrame = false;
};

class StreamProducer {
 public:
  // `events`: the events scene's script, which must outlive the producer.
  explicit StreamProducer(const RecorderOptions& options, const MotionEventScript* events = nullptr);

  bool Open();
  const std::string& error() const { return encoder_.error(); }

  // Appends the frame's messages to `out`. False on an encoder failure.
  bool ProduceFrame(const FrameRequest& frame, std::vector<StreamMessage>& out);

  uint64_t framesProduced() const { return frames_; }
  const std::vector<uint8_t>& ConfigRecord() const { return encoder_.ConfigRecord(); }

 private:
  EncoderSettings SettingsFor(const StreamFormat& format) const;
  // At a key frame: opens the encoder for the next format when its turn has come.
  bool StepFormat(bool& stepped);

  const RecorderOptions& options_;
  const MotionEventScript* events_;
  H264Encoder encoder_;
  ToneGenerator tone_;
  EncodedPicture picture_;
  std::vector<uint8_t> audio_;
  std::vector<uint8_t> filler_;
  uint64_t frames_ = 0;
  uint64_t ticks_ = 0;
  uint64_t groups_ = 0;      // key frames asked for on the connection
  size_t formatStep_ = 0;    // the next entry of the format steps  // 90 kHz stream clock of the connection; its low 32 bits go out
  // The moment and group of the last stream-info record sent.
  std::optional<int64_t> infoSeconds_;
  int infoGroup_ = 0;
};

// A recorder's rate for four cameras in one 704x480 picture; other sizes scale it by area.
inline constexpr int64_t kCameraBitRate = 2'000'000;
int64_t CameraBitRate(int width, int height);

// The camera title of channel 1..16.
std::u16string CameraTitle(uint32_t channel);

}  // namespace orvix::recorder
