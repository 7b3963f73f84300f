#include "media/mulaw_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <array>
#include <mutex>

namespace orvix {
namespace {

constexpr int kInputSampleRate = 8000;
// Input samples the resampler holds back before it can produce output for a sample; the
// decoder is primed with this much silence so every later call comes out whole.
constexpr int kResamplerLead = 8;

struct Slot {
  bool used = false;
  AVCodecContext* codec = nullptr;
  SwrContext* resampler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
};

std::mutex tableLock;
std::array<Slot, kMaxAudioDecoders> table;  // guarded by tableLock

void Release(Slot& slot) {
  avcodec_free_context(&slot.codec);
  swr_free(&slot.resampler);
  av_packet_free(&slot.packet);
  av_frame_free(&slot.frame);
  slot.used = false;
}

bool Setup(Slot& slot) {
  const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_PCM_MULAW);
  if (decoder == nullptr) return false;
  slot.codec = avcodec_alloc_context3(decoder);
  slot.packet = av_packet_alloc();
  slot.frame = av_frame_alloc();
  if (slot.codec == nullptr || slot.packet == nullptr || slot.frame == nullptr) return false;
  AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;  // swr takes it non-const
  if (av_channel_layout_copy(&slot.codec->ch_layout, &mono) < 0) return false;
  slot.codec->sample_rate = kInputSampleRate;
  if (avcodec_open2(slot.codec, decoder, nullptr) < 0) return false;
  if (swr_alloc_set_opts2(&slot.resampler, &mono, AV_SAMPLE_FMT_S16, kPcmSampleRate, &mono,
                          slot.codec->sample_fmt, kInputSampleRate, 0, nullptr) < 0) {
    return false;
  }
  // Cut-off at the input's Nyquist frequency keeps every original sample exact at its
  // position; float inside avoids rounding the filter's unit tap below one.
  av_opt_set_int(slot.resampler, "filter_size", 16, 0);
  av_opt_set_double(slot.resampler, "cutoff", 1.0, 0);
  av_opt_set_int(slot.resampler, "internal_sample_fmt", AV_SAMPLE_FMT_FLTP, 0);
  if (swr_init(slot.resampler) < 0) return false;
  const std::array<int16_t, kResamplerLead> silence{};
  const uint8_t* in = reinterpret_cast<const uint8_t*>(silence.data());
  uint8_t* none = nullptr;
  return swr_convert(slot.resampler, &none, 0, &in, kResamplerLead) >= 0;
}

Slot* Find(int handle, int codec) {
  if (codec != kAudioCodecMulaw || handle < 0 || handle >= kMaxAudioDecoders) return nullptr;
  Slot& slot = table[static_cast<size_t>(handle)];
  return slot.used ? &slot : nullptr;
}

// Sends one packet and resamples every frame it yields into pcm; returns bytes written.
uint32_t Decode(Slot& slot, const uint8_t* input, uint32_t length, uint8_t* pcm,
                uint32_t capacity) {
  slot.packet->data = const_cast<uint8_t*>(input);  // copied by the decoder, never written
  slot.packet->size = static_cast<int>(length);
  const int sent = avcodec_send_packet(slot.codec, slot.packet);
  slot.packet->data = nullptr;
  slot.packet->size = 0;
  if (sent < 0) return 0;
  uint32_t written = 0;
  while (avcodec_receive_frame(slot.codec, slot.frame) == 0) {
    uint8_t* out = pcm + written;
    const int room = static_cast<int>((capacity - written) / 2);
    const int samples = swr_convert(slot.resampler, &out, room,
                                    const_cast<const uint8_t**>(slot.frame->extended_data),
                                    slot.frame->nb_samples);
    av_frame_unref(slot.frame);
    if (samples > 0) written += static_cast<uint32_t>(samples) * 2;
  }
  return written;
}

}  // namespace

int CODECAPI_AudioDecodeInit(int codec) {
  if (codec != kAudioCodecMulaw) return -1;
  std::lock_guard guard(tableLock);
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].used) continue;
    if (!Setup(table[i])) {
      Release(table[i]);
      return -1;
    }
    table[i].used = true;
    return static_cast<int>(i);
  }
  return -1;
}

int CODECAPI_AudioDecodeProcess(int handle, int codec, const uint8_t* input, uint32_t inputLength,
                                uint8_t* pcm, uint32_t* pcmLength, uint32_t* further) {
  return CODECAPI_AudioDecodeProcess(handle, codec, input, inputLength, pcm, kPcmBufferSize,
                                     pcmLength, further);
}

int CODECAPI_AudioDecodeProcess(int handle, int codec, const uint8_t* input, uint32_t inputLength,
                                uint8_t* pcm, uint32_t pcmCapacity, uint32_t* pcmLength,
                                uint32_t* further) {
  if (pcmLength != nullptr) *pcmLength = 0;
  if (further != nullptr) *further = 0;
  if (pcmLength == nullptr || pcm == nullptr || (input == nullptr && inputLength > 0)) return 0;
  std::lock_guard guard(tableLock);
  Slot* slot = Find(handle, codec);
  if (slot == nullptr) return 0;
  const uint32_t taken = std::min(inputLength, pcmCapacity / kPcmBytesPerInputByte);
  if (further != nullptr) *further = inputLength - taken;
  if (taken == 0) return 1;
  *pcmLength = Decode(*slot, input, taken, pcm, pcmCapacity);
  return 1;
}

void CODECAPI_AudioDecodeDeInit(int handle, int codec) {
  std::lock_guard guard(tableLock);
  if (Slot* slot = Find(handle, codec)) Release(*slot);
}

}  // namespace orvix
