#pragma once
// The video decoder behind the decode thread: H.264 units in start-code form in, planar
// 4:2:0 pictures out, one unit per call, over libavcodec. Created by the decode thread when it
// starts, used only by that thread, and destroyed when the connection stops the thread (after
// it has ended).
//
// Pictures are reported the moment their last slice is decoded: units are fed as chunks and
// the decoder runs with low delay on one thread, so a stream without B-frames shows every
// picture with no frame of delay. A reported picture's planes stay valid until the next call.

#include <cstdint>
#include <memory>
#include <vector>

#include "media/logged_causes.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace orvix {

// A view of one decoded 4:2:0 picture, owned by the decoder. Empty (luma null) when the unit
// finished no picture that can be shown.
struct DecodedPicture {
  const uint8_t* luma = nullptr;
  const uint8_t* cb = nullptr;
  const uint8_t* cr = nullptr;
  int lumaStride = 0;
  int chromaStride = 0;
  uint32_t width = 0;
  uint32_t height = 0;

  bool empty() const { return luma == nullptr; }
};

class H264Decoder {
 public:
  // Null, with the cause logged, when libavcodec has no H.264 decoder or cannot open it.
  static std::unique_ptr<H264Decoder> Create();
  ~H264Decoder();
  H264Decoder(const H264Decoder&) = delete;
  H264Decoder& operator=(const H264Decoder&) = delete;

  // Decodes one whole unit, start code included; a unit is always taken whole, decodable or
  // not. Returns the newest picture this unit finished, valid until the next call.
  DecodedPicture Decode(const uint8_t* unit, uint32_t length);

 private:
  H264Decoder() = default;
  // Logs `what` with libavcodec's text for `error`, once per decoder for each pair.
  void LogOnce(const char* what, int error);

  AVCodecContext* context_ = nullptr;
  AVFrame* frame_ = nullptr;    // the newest finished picture
  AVFrame* pending_ = nullptr;  // where the next one is received
  AVPacket* packet_ = nullptr;
  std::vector<uint8_t> input_;  // the padded copy of the unit being decoded
  LoggedCauses logged_;
};

}  // namespace orvix
