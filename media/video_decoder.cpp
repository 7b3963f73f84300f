/*
 * Wraps libavcodec's H.264 decoder behind ITALONVDecoder, giving at most one picture per unit.
 * CreateVDecoder builds and opens one for the single major and id pair it accepts. DestroyVDecoder
 * deletes it and nulls the caller's pointer.
 */
#include "media/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <cstring>
#include <vector>

namespace orvix {
namespace {

class LibavH264Decoder : public ITALONVDecoder {
 public:
  ~LibavH264Decoder() override { Shutdown(); }

  // Returns false on any failure; whatever was allocated is freed by the destructor's Shutdown.
  bool Open() {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec) return false;
    context_ = avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!context_ || !frame_ || !packet_) return false;
    context_->flags |= AV_CODEC_FLAG_LOW_DELAY;
    context_->flags2 |= AV_CODEC_FLAG2_CHUNKS;  // a unit at a time; a picture as soon as it is whole
    context_->thread_count = 1;                 // frame threads would hold pictures back
    return avcodec_open2(context_, codec, nullptr) == 0;
  }

  void Initialise() override {}

  void Decode(DecodeParams* p) override {
    p->bytesConsumed = p->unitLength;  // a unit is always taken whole, decodable or not
    if (!context_ || !p->unit || p->unitLength == 0) return;
    // The decoder reads a little past the end of its input: give it a padded copy.
    input_.resize(p->unitLength + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memcpy(input_.data(), p->unit, p->unitLength);
    std::memset(input_.data() + p->unitLength, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    packet_->data = input_.data();
    packet_->size = static_cast<int>(p->unitLength);
    // A refused unit yields no picture but still counts as consumed.
    if (avcodec_send_packet(context_, packet_) < 0) return;
    // Releases the previous picture, so the planes handed out by the last call are invalid from
    // here on.
    av_frame_unref(frame_);
    // Only one frame is asked for per unit; a nonzero result such as EAGAIN means no picture this
    // time.
    if (avcodec_receive_frame(context_, frame_) != 0) return;
    // Pictures in other pixel formats are dropped, with no picture reported.
    if (frame_->format != AV_PIX_FMT_YUV420P && frame_->format != AV_PIX_FMT_YUVJ420P) return;
    // These point into frame_ and stay valid until the next Decode or Shutdown.
    p->luma = frame_->data[0];
    p->cb = frame_->data[1];
    p->cr = frame_->data[2];
    p->lumaStride = frame_->linesize[0];
    p->chromaStride = frame_->linesize[1];
    p->width = static_cast<uint32_t>(frame_->width);
    p->height = static_cast<uint32_t>(frame_->height);
    p->picturesReady = 1;
  }

  // The free calls null each pointer, so an explicit Shutdown followed by the destructor frees
  // nothing twice.
  void Shutdown() override {
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&context_);
  }

 private:
  AVCodecContext* context_ = nullptr;
  AVFrame* frame_ = nullptr;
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

// Built once on first use; the language guards that first construction against concurrent first
// calls.
std::mutex& DecoderCreationLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace orvix
