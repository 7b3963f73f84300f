#include "media/h264_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <cstring>
#include <string>

#include "media/media_log.h"
#include "wire/media_record.h"

namespace orvix {
namespace {

bool IsShownFormat(int format) { return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P; }

}  // namespace

std::unique_ptr<H264Decoder> H264Decoder::Create() {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  if (!codec) {
    qCWarning(lcMedia) << "no video decoder: libavcodec has no H.264 decoder";
    return nullptr;
  }
  std::unique_ptr<H264Decoder> d(new H264Decoder);
  d->context_ = avcodec_alloc_context3(codec);
  d->frame_ = av_frame_alloc();
  d->pending_ = av_frame_alloc();
  d->packet_ = av_packet_alloc();
  if (!d->context_ || !d->frame_ || !d->pending_ || !d->packet_) {
    qCWarning(lcMedia) << "no video decoder: out of memory";
    return nullptr;
  }
  d->context_->flags |= AV_CODEC_FLAG_LOW_DELAY;
  d->context_->flags2 |= AV_CODEC_FLAG2_CHUNKS;  // a unit at a time; a picture as soon as it is whole
  d->context_->thread_count = 1;                 // frame threads would hold pictures back
  if (const int error = avcodec_open2(d->context_, codec, nullptr); error < 0) {
    qCWarning(lcMedia) << "no video decoder: the H.264 decoder cannot be opened:" << AvErrorText(error).c_str();
    return nullptr;
  }
  return d;
}

H264Decoder::~H264Decoder() {
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  av_frame_free(&pending_);
  avcodec_free_context(&context_);
}

void H264Decoder::LogOnce(const char* what, int error) {
  const std::string text = AvErrorText(error);
  if (logged_.First(std::string(what) + ": " + text)) qCWarning(lcMedia) << what << "failed:" << text.c_str();
}

DecodedPicture H264Decoder::Decode(const uint8_t* unit, uint32_t length) {
  if (!unit || length == 0) return {};
  // Parameter sets open every key frame: start it from a clean state, so a picture left
  // unfinished by damaged units cannot make the decoder refuse the key frame's slices.
  if (StartCodeUnitType(unit, length) == kUnitTypeSps) avcodec_flush_buffers(context_);
  // The decoder reads a little past the end of its input: give it a padded copy. The copy
  // grows with room to spare, so key frames a little larger than the last do not each allocate.
  const size_t padded = size_t{length} + AV_INPUT_BUFFER_PADDING_SIZE;
  if (input_.capacity() < padded) input_.reserve(padded + padded / 2);
  input_.resize(padded);
  std::memcpy(input_.data(), unit, length);
  std::memset(input_.data() + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
  packet_->data = input_.data();
  packet_->size = static_cast<int>(length);
  if (const int error = avcodec_send_packet(context_, packet_); error < 0) {
    LogOnce("avcodec_send_packet", error);
    return {};
  }
  // A damaged picture can be let out only when the next one starts, so one unit may finish
  // two pictures: take them all and show the newest.
  bool got = false;
  int received = 0;
  while ((received = avcodec_receive_frame(context_, pending_)) == 0) {
    av_frame_unref(frame_);
    av_frame_move_ref(frame_, pending_);
    got = true;
  }
  if (received != AVERROR(EAGAIN) && received != AVERROR_EOF) LogOnce("avcodec_receive_frame", received);
  if (!got) return {};
  if (!IsShownFormat(frame_->format)) {
    const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame_->format));
    const std::string format = name ? name : std::to_string(frame_->format);
    if (logged_.First("pixel format " + format)) {
      qCWarning(lcMedia) << "pictures in pixel format" << format.c_str() << "are not shown (only 4:2:0 is)";
    }
    return {};
  }
  DecodedPicture p;
  p.luma = frame_->data[0];
  p.cb = frame_->data[1];
  p.cr = frame_->data[2];
  p.lumaStride = frame_->linesize[0];
  p.chromaStride = frame_->linesize[1];
  p.width = static_cast<uint32_t>(frame_->width);
  p.height = static_cast<uint32_t>(frame_->height);
  return p;
}

}  // namespace orvix
