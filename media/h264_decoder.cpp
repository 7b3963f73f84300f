#include "media/h264_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <cstring>
#include <vector>

namespace orvix {
namespace {

bool StartsWithSequenceParameterSet(const uint8_t* unit, uint32_t n) {
  if (n >= 5 && unit[0] == 0 && unit[1] == 0 && unit[2] == 0 && unit[3] == 1) return (unit[4] & 0x1F) == 7;
  if (n >= 4 && unit[0] == 0 && unit[1] == 0 && unit[2] == 1) return (unit[3] & 0x1F) == 7;
  return false;
}

class LibavH264Decoder : public ITALONVDecoder {
 public:
  ~LibavH264Decoder() override { Shutdown(); }

  bool Open() {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec) return false;
    context_ = avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    pending_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!context_ || !frame_ || !pending_ || !packet_) return false;
    context_->flags |= AV_CODEC_FLAG_LOW_DELAY;
    context_->flags2 |= AV_CODEC_FLAG2_CHUNKS;  // a unit at a time; a picture as soon as it is whole
    context_->thread_count = 1;                 // frame threads would hold pictures back
    return avcodec_open2(context_, codec, nullptr) == 0;
  }

  void Initialise() override {}

  void Decode(DecodeParams* p) override {
    p->bytesConsumed = p->unitLength;  // a unit is always taken whole, decodable or not
    if (!context_ || !p->unit || p->unitLength == 0) return;
    // Parameter sets open every key frame: start it from a clean state, so a picture left
    // unfinished by damaged units cannot make the decoder refuse the key frame's slices.
    if (StartsWithSequenceParameterSet(p->unit, p->unitLength)) avcodec_flush_buffers(context_);
    // The decoder reads a little past the end of its input: give it a padded copy.
    input_.resize(p->unitLength + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memcpy(input_.data(), p->unit, p->unitLength);
    std::memset(input_.data() + p->unitLength, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    packet_->data = input_.data();
    packet_->size = static_cast<int>(p->unitLength);
    if (avcodec_send_packet(context_, packet_) < 0) return;
    // A damaged picture can be let out only when the next one starts, so one unit may finish
    // two pictures: take them all and show the newest.
    bool got = false;
    while (avcodec_receive_frame(context_, pending_) == 0) {
      av_frame_unref(frame_);
      av_frame_move_ref(frame_, pending_);
      got = true;
    }
    if (!got) return;
    if (frame_->format != AV_PIX_FMT_YUV420P && frame_->format != AV_PIX_FMT_YUVJ420P) return;
    p->luma = frame_->data[0];
    p->cb = frame_->data[1];
    p->cr = frame_->data[2];
    p->lumaStride = frame_->linesize[0];
    p->chromaStride = frame_->linesize[1];
    p->width = static_cast<uint32_t>(frame_->width);
    p->height = static_cast<uint32_t>(frame_->height);
    p->picturesReady = 1;
  }

  void Shutdown() override {
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    av_frame_free(&pending_);
    avcodec_free_context(&context_);
  }

 private:
  AVCodecContext* context_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVFrame* pending_ = nullptr;
  AVPacket* packet_ = nullptr;
  std::vector<uint8_t> input_;
};

}  // namespace

int CreateVDecoder(ITALONVDecoder** decoder, int major, int id) {
  if (!decoder || major != DEC_VIDEO_MAJOR || id != DEC_VIDEO_ID) return 0;
  auto* d = new LibavH264Decoder;
  if (!d->Open()) {
    delete d;
    *decoder = nullptr;
    return 0;
  }
  *decoder = d;
  return 1;
}

void DestroyVDecoder(ITALONVDecoder** decoder) {
  if (!decoder) return;
  delete *decoder;
  *decoder = nullptr;
}

std::mutex& DecoderCreationLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace orvix
