#include "media/audio_player.h"

namespace orvix {

AudioPlayer::AudioPlayer(AudioDevice& device) : AudioPlayer(device, MulawDecoder::Create()) {}

AudioPlayer::AudioPlayer(AudioDevice& device, std::unique_ptr<MulawDecoder> decoder)
    : decoder_(std::move(decoder)), output_(device) {}

AudioPlayer::~AudioPlayer() = default;

bool AudioPlayer::Open() {
  const bool open = output_.Open();
  output_.SetStartLevel(AudioOutput::kHalfSecond);
  return open;
}

void AudioPlayer::HandleRecord(const uint8_t* payload, uint32_t length) {
  if (!decoder_) return;
  // One call decodes at most kMaxInputPerCall bytes and reports the rest as left over.
  while (length > 0) {
    const MulawDecoder::Output out = decoder_->Decode(payload, length, pcm_.data(), kPcmBufferSize);
    output_.Feed(pcm_.data(), out.pcmBytes);
    if (out.leftOver >= length) return;  // nothing taken: never loop on it
    payload += length - out.leftOver;
    length = out.leftOver;
  }
}

}  // namespace orvix
