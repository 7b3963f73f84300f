#include "media/audio_player.h"

namespace orvix {

AudioPlayer::AudioPlayer(AudioDevice& device)
    : handle_(CODECAPI_AudioDecodeInit(kAudioCodecMulaw)), output_(device) {}

AudioPlayer::~AudioPlayer() {
  if (handle_ != -1) CODECAPI_AudioDecodeDeInit(handle_, kAudioCodecMulaw);
  handle_ = -1;
}

bool AudioPlayer::Open() {
  const bool open = output_.Open() == 1;
  output_.SetStartLevel(AudioOutput::kHalfSecond);
  return open;
}

void AudioPlayer::HandleRecord(const uint8_t* payload, uint32_t length) {
  if (handle_ == -1) return;
  // One call decodes at most kMaxInputPerCall bytes and reports the rest as left over.
  while (length > 0) {
    uint32_t pcmLength = 0;
    uint32_t left = 0;
    if (CODECAPI_AudioDecodeProcess(handle_, kAudioCodecMulaw, payload, length, pcm_.data(), &pcmLength,
                                    &left) == 0) {
      return;
    }
    output_.Feed(pcm_.data(), pcmLength);
    if (left >= length) return;  // nothing taken: never loop on it
    payload += length - left;
    length = left;
  }
}

}  // namespace orvix
