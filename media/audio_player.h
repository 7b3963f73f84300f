#pragma once
// The viewer's audio branch in one place: the mu-law decoder, the PCM buffer one decode call
// fills, and the audio output over the sound device the owner gives.
//
// Threads: HandleRecord runs on the decode thread, which calls it (through
// DecodeThread::SetAudioHandler) only while audio is switched on, so it does not look at that
// switch itself; the PCM buffer is touched by HandleRecord alone, so at most one decode
// thread may feed a player at a time (the connection stops the old thread before it starts a
// new one). Open and Reset run on the window thread; Reset is serialised against the feeding
// by the audio output's own lock. Completions come from the device's thread straight into the
// audio output. Destroy the player only after the decode thread has ended: the destructor
// destroys the decoder and the output closes the device. Nothing is allocated after
// construction.

#include <array>
#include <cstdint>
#include <memory>

#include "media/mulaw_decoder.h"
#include "media/audio_device.h"
#include "media/audio_output.h"

namespace orvix {

class AudioPlayer {
 public:
  // Creates its decoder at once; without one every record is dropped.
  explicit AudioPlayer(AudioDevice& device);
  // Plays what `decoder` decodes; a null decoder (one that could not be created) drops every
  // record.
  AudioPlayer(AudioDevice& device, std::unique_ptr<MulawDecoder> decoder);
  ~AudioPlayer();
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  // Window thread: opens the output and sets the half-second start level (also when the
  // device refuses, as the viewer's set-up does). True when the device is open.
  bool Open();
  // Decode thread: decodes one audio record's payload and feeds the PCM to the output. A
  // payload longer than one decode call takes is decoded in several calls, none of it lost.
  void HandleRecord(const uint8_t* payload, uint32_t length);
  // Window thread, at every new stream: empties the output's buffer and the device's queue.
  void Reset() { output_.Reset(); }

  bool HasDecoder() const { return decoder_ != nullptr; }
  AudioOutput& output() { return output_; }
  const AudioOutput& output() const { return output_; }

 private:
  std::unique_ptr<MulawDecoder> decoder_;
  std::array<uint8_t, kPcmBufferSize> pcm_{};
  AudioOutput output_;
};

}  // namespace orvix
