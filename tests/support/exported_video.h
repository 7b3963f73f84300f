#pragma once
// An exported MP4 file as a player sees it, read with libavformat and decoded with libavcodec:
// the video stream's codec, size, duration, metadata and chapters, every picture's time in
// seconds, and the brightness planes of the first and last pictures for the simulator's markers.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/recorder/marker_code.h"

namespace orvix::test {

struct ExportedVideo {
  struct Chapter {
    double start = 0, end = 0;  // seconds
    std::string title;
  };
  bool opened = false;
  AVCodecID codec = AV_CODEC_ID_NONE;
  int width = 0, height = 0;
  double duration = 0;      // seconds, as the container gives it
  std::vector<double> times;  // each picture's presentation time in seconds, in order
  std::string title, creationTime;
  std::vector<Chapter> chapters;  // in the container's order
  // Brightness of the first and last decoded pictures, width * height bytes, top row first.
  std::vector<uint8_t> first, last;

  // The simulator's marker of quadrant `slot` (0 upper left .. 3 lower right) of a group
  // picture, or of the whole picture for one camera (slot -1).
  std::optional<recorder::MarkerPayload> Marker(const std::vector<uint8_t>& luma, int slot) const {
    if (luma.empty()) return std::nullopt;
    const int left = slot < 0 ? 0 : (slot % 2) * (width / 2);
    const int top = slot < 0 ? 0 : (slot / 2) * (height / 2);
    return recorder::ReadMarker([&](int x, int y) {
      const int px = left + x, py = top + y;
      if (px < 0 || py < 0 || px >= width || py >= height) return 0;
      return static_cast<int>(luma[static_cast<size_t>(py) * width + px]);
    });
  }
  // The largest step between two pictures in a row, in seconds.
  double LargestStep() const {
    double step = 0;
    for (size_t i = 1; i < times.size(); ++i) step = std::max(step, times[i] - times[i - 1]);
    return step;
  }
};

inline ExportedVideo ReadExportedVideo(const std::string& path) {
  ExportedVideo v;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return v;
  if (avformat_find_stream_info(format, nullptr) < 0) {
    avformat_close_input(&format);
    return v;
  }
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) {
    avformat_close_input(&format);
    return v;
  }
  v.opened = true;
  const AVStream* stream = format->streams[index];
  v.codec = stream->codecpar->codec_id;
  v.width = stream->codecpar->width;
  v.height = stream->codecpar->height;
  v.duration = format->duration > 0 ? static_cast<double>(format->duration) / AV_TIME_BASE : 0;
  if (const AVDictionaryEntry* e = av_dict_get(format->metadata, "title", nullptr, 0)) v.title = e->value;
  if (const AVDictionaryEntry* e = av_dict_get(format->metadata, "creation_time", nullptr, 0)) v.creationTime = e->value;
  for (unsigned i = 0; i < format->nb_chapters; ++i) {
    const AVChapter* c = format->chapters[i];
    const AVDictionaryEntry* e = av_dict_get(c->metadata, "title", nullptr, 0);
    v.chapters.push_back({static_cast<double>(c->start) * av_q2d(c->time_base),
                          static_cast<double>(c->end) * av_q2d(c->time_base), e ? e->value : ""});
  }

  const AVCodec* decoder = avcodec_find_decoder(v.codec);
  AVCodecContext* context = decoder ? avcodec_alloc_context3(decoder) : nullptr;
  if (context) avcodec_parameters_to_context(context, stream->codecpar);
  const bool decoding = context && avcodec_open2(context, decoder, nullptr) == 0;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  const double base = av_q2d(stream->time_base);
  bool firstTaken = false;
  const auto take = [&] {
    while (decoding && avcodec_receive_frame(context, frame) == 0) {
      std::vector<uint8_t> luma(static_cast<size_t>(frame->width) * frame->height);
      for (int y = 0; y < frame->height; ++y) {
        std::copy_n(frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0], frame->width,
                    luma.begin() + static_cast<ptrdiff_t>(y) * frame->width);
      }
      if (!firstTaken) v.first = luma, firstTaken = true;
      v.last = std::move(luma);
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == index) {
      v.times.push_back(static_cast<double>(packet->pts) * base);
      if (decoding && avcodec_send_packet(context, packet) == 0) take();
    }
    av_packet_unref(packet);
  }
  if (decoding && avcodec_send_packet(context, nullptr) == 0) take();
  std::sort(v.times.begin(), v.times.end());
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  avformat_close_input(&format);
  return v;
}

}  // namespace orvix::test
