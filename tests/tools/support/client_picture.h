#pragma once
// What the viewer makes of the simulator's stream: parameter sets taken once from the first
// stream-info record, records turned into start-code units and decoded with libavcodec, each
// picture split into its two fields by the viewer's own colour converter and stacked as the
// decode thread stacks them (odd field first in memory, so the even rows end up on top),
// then cut into quadrants as the display cuts them.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "wire/parameter_sets.h"
#include "wire/stream_info_record.h"
#include "tools/recorder/marker_code.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace orvix::test {

// A composed frame: bottom-up rows of blue, green, red, as handed to the display.
struct ClientFrame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgr;

  // Pixel at (x, y) with y counted from the top of the shown picture.
  const uint8_t* At(int x, int y) const {
    return bgr.data() + (static_cast<size_t>(height - 1 - y) * width + x) * 3;
  }
  // Brightness of quadrant `slot` (0 upper-left .. 3 lower-right) at (x, y) inside it.
  int QuadrantBrightness(int slot, int x, int y) const;
  // The marker of quadrant `slot`.
  std::optional<recorder::MarkerPayload> QuadrantMarker(int slot) const;
};

class ClientDecoder {
 public:
  ClientDecoder();
  ~ClientDecoder();
  ClientDecoder(const ClientDecoder&) = delete;
  ClientDecoder& operator=(const ClientDecoder&) = delete;

  void OnStreamInfo(const std::vector<uint8_t>& body);
  // Decodes a video record; the composed frame when a picture came out.
  std::optional<ClientFrame> OnVideoRecord(const std::vector<uint8_t>& body);

  const ParameterSets& parameterSets() const { return parameterSets_; }
  const StreamInfoCopy& streamInfo() const { return streamInfo_; }

 private:
  ParameterSets parameterSets_;
  StreamInfoCopy streamInfo_;
  AVCodecContext* context_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  std::vector<uint8_t> stream_;
};

}  // namespace orvix::test
