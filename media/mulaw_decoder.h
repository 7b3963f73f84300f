#pragma once
// The audio decoder: G.711 mu-law records from the recorder (8,000 Hz mono) decoded into
// 16-bit mono PCM at 32,000 Hz, over libavcodec's mu-law decoder and libswresample.
//
// One object per audio player, used by one thread at a time (the player's owner sees to it);
// two decoders share nothing and may run side by side.
//
// Output size: every input byte becomes four samples (eight bytes), so kPcmBufferSize bytes
// hold the decode of at most kMaxInputPerCall input bytes. The resampler's filter looks
// eight input samples ahead: a decoder starts primed with that much silence, so the sound
// comes out 1 ms late and each call yields eight bytes per input byte (a record of a
// single byte may come out with the next one).

#include <cstdint>
#include <memory>

#include "media/logged_causes.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace orvix {

// The PCM buffer the audio player decodes into, and what one call can take to fill it.
inline constexpr uint32_t kPcmBufferSize = 4096;
inline constexpr uint32_t kPcmBytesPerInputByte = 8;
inline constexpr uint32_t kMaxInputPerCall = kPcmBufferSize / kPcmBytesPerInputByte;
inline constexpr int kPcmSampleRate = 32000;

class MulawDecoder {
 public:
  // Null, with the cause logged, when libavcodec has no mu-law decoder or the resampler
  // cannot be set up.
  static std::unique_ptr<MulawDecoder> Create();
  ~MulawDecoder();
  MulawDecoder(const MulawDecoder&) = delete;
  MulawDecoder& operator=(const MulawDecoder&) = delete;

  struct Output {
    uint32_t pcmBytes = 0;  // written to the PCM buffer
    uint32_t leftOver = 0;  // input bytes not taken, to be passed again
  };

  // Decodes up to capacity / 8 of the `length` mu-law bytes at `input` into `pcm`, which holds
  // `capacity` bytes; nothing is ever written past them. The input that does not fit is
  // reported as left over. A null buffer takes nothing: all the input is left over.
  Output Decode(const uint8_t* input, uint32_t length, uint8_t* pcm, uint32_t capacity);

 private:
  MulawDecoder() = default;
  bool SetUp();
  // Logs `what` with libavcodec's text for `error`, once per decoder for each pair.
  void LogOnce(const char* what, int error);

  AVCodecContext* codec_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  LoggedCauses logged_;
};

}  // namespace orvix
