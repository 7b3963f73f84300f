#pragma once
// H.264 encoding of the group pictures with libx264 through libavcodec: no B-frames, no
// look-ahead, so every picture handed in comes back as one access unit at once. The
// parameter sets are taken once from the encoder's global header and kept: every group and
// every playback of a connection uses the same ones, because the client loads them only from
// the first stream-info record of the connection. A stream that changes format opens the
// encoder again and sends the new parameter sets in-band, in front of its first key frame.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/recorder/picture_painter.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace orvix::recorder {

struct EncoderSettings {
  int width = 704;
  int height = 480;
  int framesPerSecondNum = 30000;
  int framesPerSecondDen = 1001;
  std::string profile = "baseline";
  // The number of the sequence and picture parameter sets (0..31); the slices name it.
  int parameterSetId = 0;
  // The encoder's own messages, its closing statistics among them; errors are always told.
  bool ownLog = false;
  // Bits per second under a capped rate control, as a recorder streams; 0: a constant
  // quantiser, whatever the pictures cost.
  int64_t bitRate = 0;
};

struct EncodedPicture {
  std::vector<uint8_t> payload;  // length-prefixed units, ready for a media record
  bool keyFrame = false;
};

class H264Encoder {
 public:
  H264Encoder();
  ~H264Encoder();
  H264Encoder(const H264Encoder&) = delete;
  H264Encoder& operator=(const H264Encoder&) = delete;

  // Opens the encoder, closing one opened before; false with `error()` set when libx264 is
  // missing or refuses. The first picture after it is a key frame.
  bool Open(const EncoderSettings& settings);
  const std::string& error() const { return error_; }

  // The picture to paint the next frame into (writable until Encode).
  PictureBuffer Picture();

  // Encodes the painted picture; `keyFrame` forces an IDR picture. False on an encoder error.
  bool Encode(bool keyFrame, EncodedPicture& out);

  // The set-up record for the stream-info record: a media record of stream type 2 with
  // SAMPLE_CONFIG holding the sequence and picture parameter sets.
  const std::vector<uint8_t>& ConfigRecord() const { return configRecord_; }
  // The same parameter sets as length-prefixed units, to send in-band.
  const std::vector<uint8_t>& ParameterUnits() const { return parameterUnits_; }

 private:
  void Close();

  AVCodecContext* context_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int64_t pts_ = 0;
  std::vector<uint8_t> configRecord_;
  std::vector<uint8_t> parameterUnits_;
  std::string error_;
};

// Calls `unit(begin, length)` for each unit of an Annex B byte stream.
template <typename F>
void ForEachAnnexBUnit(const uint8_t* data, size_t size, F&& unit);

}  // namespace orvix::recorder

#include "tools/recorder/annexb_units.inl"
