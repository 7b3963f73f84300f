/*
 * Encodes a short synthetic stream in memory with libx264, then decodes it repeatedly with
 * libavcodec's H.264 decoder on one thread and returns the best pass's milliseconds per decoded
 * picture. EncodeStream paints each picture with PaintPicture, sends it to the encoder and copies
 * out every packet it yields. H264DecodeMilliseconds replays those packets in order on each pass.
 * If no packets were made or no decoder is found, the result is -1.
 */
#include "bench/render/h264_decode_timer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <chrono>
#include <cstdint>
#include <vector>

namespace orvix::bench {
namespace {

constexpr int kPictures = 60;
// A key picture every 30 pictures, so the 60-picture stream holds two of them.
constexpr int kKeyInterval = 30;
constexpr int kPasses = 5;

// A moving pattern with some texture, so the stream has real residual data to decode.
void PaintPicture(AVFrame* f, int index) {
  // Seeding per index gives each picture its own noise, which adds 0..7 to each luma value.
  uint32_t noise = 12345u + static_cast<uint32_t>(index);
  for (int y = 0; y < f->height; ++y) {
    for (int x = 0; x < f->width; ++x) {
      noise = noise * 1103515245u + 12345u;
      f->data[0][y * f->linesize[0] + x] =
          static_cast<uint8_t>(((x + 3 * index) ^ (y + index)) + ((noise >> 28) & 7));
    }
  }
  // For yuv420p the chroma planes are half size in each direction.
  for (int y = 0; y < f->height / 2; ++y) {
    for (int x = 0; x < f->width / 2; ++x) {
      f->data[1][y * f->linesize[1] + x] = static_cast<uint8_t>(128 + ((x + index) % 64) - 32);
      // The % of a negative value stays negative here, so this plane spans 65..191.
      f->data[2][y * f->linesize[2] + x] = static_cast<uint8_t>(128 + ((y - index) % 64));
    }
  }
}

std::vector<std::vector<uint8_t>> EncodeStream(int width, int height) {
  std::vector<std::vector<uint8_t>> units;
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (codec == nullptr) return units;
  AVCodecContext* enc = avcodec_alloc_context3(codec);
  enc->width = width;
  enc->height = height;
  enc->pix_fmt = AV_PIX_FMT_YUV420P;
  enc->time_base = {1, 30};
  enc->gop_size = kKeyInterval;
  enc->max_b_frames = 0;
  enc->bit_rate = 2'000'000;
  av_opt_set(enc->priv_data, "preset", "veryfast", 0);
  av_opt_set(enc->priv_data, "tune", "zerolatency", 0);
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  if (avcodec_open2(enc, codec, nullptr) == 0) {
    frame->width = width;
    frame->height = height;
    frame->format = AV_PIX_FMT_YUV420P;
    av_frame_get_buffer(frame, 0);
    // The bytes are copied out because the packet is unreffed and reused for the next one.
    auto drain = [&] {
      while (avcodec_receive_packet(enc, packet) == 0) {
        units.emplace_back(packet->data, packet->data + packet->size);
        av_packet_unref(packet);
      }
    };
    for (int i = 0; i < kPictures; ++i) {
      av_frame_make_writable(frame);
      PaintPicture(frame, i);
      frame->pts = i;
      avcodec_send_frame(enc, frame);
      drain();
    }
    // A null frame tells the encoder the stream has ended, and the last drain collects any packets
    // it still held.
    avcodec_send_frame(enc, nullptr);
    drain();
  }
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&enc);
  return units;
}

}  // namespace

double H264DecodeMilliseconds(int width, int height) {
  const auto units = EncodeStream(width, height);
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  if (units.empty() || codec == nullptr) return -1;
  AVCodecContext* dec = avcodec_alloc_context3(codec);
  dec->thread_count = 1;
  if (avcodec_open2(dec, codec, nullptr) != 0) {
    avcodec_free_context(&dec);
    return -1;
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  double best = 1e30;
  for (int pass = 0; pass < kPasses; ++pass) {
    // A flush before each pass makes every pass start cleanly from the stream's first key picture.
    avcodec_flush_buffers(dec);
    int pictures = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const auto& unit : units) {
      packet->data = const_cast<uint8_t*>(unit.data());
      packet->size = static_cast<int>(unit.size());
      avcodec_send_packet(dec, packet);
      while (avcodec_receive_frame(dec, frame) == 0) ++pictures;
    }
    // A null packet puts the decoder into draining, so its buffered pictures are counted too.
    avcodec_send_packet(dec, nullptr);
    while (avcodec_receive_frame(dec, frame) == 0) ++pictures;
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    // This is the pass's mean, e.g. 60 pictures in 120 ms gives 2.0, and the lowest of the five
    // passes is kept.
    if (pictures > 0) best = std::min(best, spent.count() / pictures);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&dec);
  return best;
}

}  // namespace orvix::bench
