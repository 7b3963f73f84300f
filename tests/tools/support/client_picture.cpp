/*
 * Turns the simulator's records into pictures the way the viewer does. Stream-info records fill
 * the stored parameter sets. Each video record's payload, with those sets put in front on sync
 * points, goes to a single-threaded low-delay H.264 decoder. Each decoded picture is split into
 * two fields by the colour converter and composed odd field first into a bottom-up BGR frame.
 * ClientFrame then reads brightness and markers per quadrant of that frame.
 */
#include "tests/tools/support/client_picture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <cstring>

#include "wire/media_record.h"
#include "render/color_converter.h"
#include "render/composed_frame.h"

namespace orvix::test {
namespace {
// Keeps the encoder's and decoder's chatter out of the test output.
const bool kQuietCodecs = (av_log_set_level(AV_LOG_ERROR), true);
}  // namespace

// Bit 0 of slot picks the right half and bit 1 the lower half, so in a 704x480 frame slot 3 starts
// at (352, 240). Green is weighted twice against blue and red, then divided by 4: a white pixel
// gives (255 + 510 + 255) / 4 = 255.
int ClientFrame::QuadrantBrightness(int slot, int x, int y) const {
  const int x0 = (slot & 1) * width / 2;
  const int y0 = (slot >> 1) * height / 2;
  const uint8_t* p = At(x0 + x, y0 + y);
  return (p[0] + 2 * p[1] + p[2]) / 4;
}

// ReadMarker samples through the lambda, so its coordinates are relative to the quadrant's
// upper-left corner.
std::optional<recorder::MarkerPayload> ClientFrame::QuadrantMarker(int slot) const {
  return recorder::ReadMarker([&](int x, int y) { return QuadrantBrightness(slot, x, y); });
}

ClientDecoder::ClientDecoder() {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  context_ = avcodec_alloc_context3(codec);
  // One thread and the low-delay flag let a picture come out for the packet just sent, which the
  // single receive in OnVideoRecord depends on.
  context_->thread_count = 1;
  context_->flags |= AV_CODEC_FLAG_LOW_DELAY;
  avcodec_open2(context_, codec, nullptr);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  parameterSets_.BeginConnection();
}

ClientDecoder::~ClientDecoder() {
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&context_);
}

void ClientDecoder::OnStreamInfo(const std::vector<uint8_t>& body) {
  // Only a body with the stream-info magic replaces the stored copy. The parameter sets are
  // reloaded from that copy either way.
  if (HasStreamInfoMagic(body.data(), body.size())) StoreStreamInfo(body.data(), body.size(), streamInfo_);
  parameterSets_.Load(streamInfo_);
}

std::optional<ClientFrame> ClientDecoder::OnVideoRecord(const std::vector<uint8_t>& body) {
  MediaRecordHeader h;
  if (!ReadMediaRecordHeader(body.data(), body.size(), h) || h.streamType != kStreamTypeVideo) return std::nullopt;
  // Holds the parameter-set prefix, at most the whole body as payload, and libavcodec's padding,
  // all zeroed.
  stream_.assign(parameterSets_.Length() + body.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  size_t length = 0;
  // Only sync-point records get the parameter sets in front, so the decoder has them before each
  // key frame.
  if (h.sampleFlags & SAMPLE_SYNC_POINT) {
    std::memcpy(stream_.data(), parameterSets_.Data(), parameterSets_.Length());
    length = parameterSets_.Length();
  }
  length += ExtractPayload(body.data(), body.size(), stream_.data() + length, body.size());
  packet_->data = stream_.data();
  packet_->size = static_cast<int>(length);
  // One packet in, at most one picture out. A packet that yields no picture yet gives nothing
  // back.
  if (avcodec_send_packet(context_, packet_) < 0) return std::nullopt;
  if (avcodec_receive_frame(context_, frame_) < 0) return std::nullopt;

  const int w = frame_->width, hgt = frame_->height;
  ColorConverter converter;
  if (!converter.AllocateBuffers(w, hgt)) return std::nullopt;
  uint8_t* even = nullptr;
  uint8_t* odd = nullptr;
  converter.ConvertFields({frame_->data[0], frame_->data[1], frame_->data[2]}, w, hgt, frame_->linesize[0],
                          frame_->linesize[1], &even, &odd);
  ClientFrame f;
  f.width = w;
  f.height = hgt;
  // Composed as the decode thread hands it over: the odd field, then the even field.
  const size_t field = ColorConverter::FieldImageBytes(w, hgt);
  const ComposedFrame composed{MakeBgr24Header(w, hgt), odd, field, even, field};
  f.bgr.resize(composed.Bytes());
  composed.CopyTo(f.bgr.data());
  // Releases the picture so frame_ can take the next one.
  av_frame_unref(frame_);
  return f;
}

}  // namespace orvix::test
