#include "media/mulaw_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <array>
#include <string>

#include "media/media_log.h"

namespace orvix {
namespace {

constexpr int kInputSampleRate = 8000;
// Input samples the resampler holds back before it can produce output for a sample; the
// decoder is primed with this much silence so every later call comes out whole.
constexpr int kResamplerLead = 8;

// Logs why the decoder cannot be set up; false, for the caller to return.
bool SetUpFailed(const char* why) {
  qCWarning(lcMedia) << "no mu-law decoder:" << why;
  return false;
}

bool SetUpFailed(const char* step, int error) {
  qCWarning(lcMedia) << "no mu-law decoder:" << step << "failed:" << AvErrorText(error).c_str();
  return false;
}

}  // namespace

std::unique_ptr<MulawDecoder> MulawDecoder::Create() {
  std::unique_ptr<MulawDecoder> decoder(new MulawDecoder);
  if (!decoder->SetUp()) return nullptr;
  return decoder;
}

MulawDecoder::~MulawDecoder() {
  avcodec_free_context(&codec_);
  swr_free(&resampler_);
  av_packet_free(&packet_);
  av_frame_free(&frame_);
}

bool MulawDecoder::SetUp() {
  const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_PCM_MULAW);
  if (decoder == nullptr) return SetUpFailed("libavcodec has none");
  codec_ = avcodec_alloc_context3(decoder);
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  if (codec_ == nullptr || packet_ == nullptr || frame_ == nullptr) return SetUpFailed("out of memory");
  AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;  // swr takes it non-const
  if (const int e = av_channel_layout_copy(&codec_->ch_layout, &mono); e < 0) {
    return SetUpFailed("av_channel_layout_copy", e);
  }
  codec_->sample_rate = kInputSampleRate;
  if (const int e = avcodec_open2(codec_, decoder, nullptr); e < 0) return SetUpFailed("avcodec_open2", e);
  if (const int e = swr_alloc_set_opts2(&resampler_, &mono, AV_SAMPLE_FMT_S16, kPcmSampleRate, &mono,
                                        codec_->sample_fmt, kInputSampleRate, 0, nullptr);
      e < 0) {
    return SetUpFailed("swr_alloc_set_opts2", e);
  }
  // Cut-off at the input's Nyquist frequency keeps every original sample exact at its
  // position; float inside avoids rounding the filter's unit tap below one.
  av_opt_set_int(resampler_, "filter_size", 16, 0);
  av_opt_set_double(resampler_, "cutoff", 1.0, 0);
  av_opt_set_int(resampler_, "internal_sample_fmt", AV_SAMPLE_FMT_FLTP, 0);
  if (const int e = swr_init(resampler_); e < 0) return SetUpFailed("swr_init", e);
  const std::array<int16_t, kResamplerLead> silence{};
  const uint8_t* in = reinterpret_cast<const uint8_t*>(silence.data());
  uint8_t* none = nullptr;
  if (const int e = swr_convert(resampler_, &none, 0, &in, kResamplerLead); e < 0) {
    return SetUpFailed("priming the resampler", e);
  }
  return true;
}

void MulawDecoder::LogOnce(const char* what, int error) {
  const std::string text = AvErrorText(error);
  if (logged_.First(std::string(what) + ": " + text)) {
    qCWarning(lcMedia) << "mu-law:" << what << "failed:" << text.c_str();
  }
}

MulawDecoder::Output MulawDecoder::Decode(const uint8_t* input, uint32_t length, uint8_t* pcm,
                                          uint32_t capacity) {
  if (input == nullptr || pcm == nullptr) return {0, length};
  const uint32_t taken = std::min(length, capacity / kPcmBytesPerInputByte);
  Output out{0, length - taken};
  if (taken == 0) return out;
  packet_->data = const_cast<uint8_t*>(input);  // copied by the decoder, never written
  packet_->size = static_cast<int>(taken);
  const int sent = avcodec_send_packet(codec_, packet_);
  packet_->data = nullptr;
  packet_->size = 0;
  if (sent < 0) {
    LogOnce("avcodec_send_packet", sent);
    return out;
  }
  // Every frame the packet yields is resampled into what is left of the buffer.
  int received = 0;
  while ((received = avcodec_receive_frame(codec_, frame_)) == 0) {
    uint8_t* at = pcm + out.pcmBytes;
    const int room = static_cast<int>((capacity - out.pcmBytes) / 2);
    const int samples = swr_convert(resampler_, &at, room, const_cast<const uint8_t**>(frame_->extended_data),
                                    frame_->nb_samples);
    av_frame_unref(frame_);
    if (samples < 0) LogOnce("swr_convert", samples);
    if (samples > 0) out.pcmBytes += static_cast<uint32_t>(samples) * 2;
  }
  if (received != AVERROR(EAGAIN) && received != AVERROR_EOF) LogOnce("avcodec_receive_frame", received);
  return out;
}

}  // namespace orvix
