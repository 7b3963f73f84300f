// Writes the simulator's live video, as the viewer receives it (one 704 x 480 picture holding
// four channels, the simulator's encoder settings and group of pictures), into a Matroska
// file that a general-purpose player can show: the peer of the whole-program comparison.
//
//   orvix_stream_to_file OUT.mkv [SECONDS]   (default 20 s of NTSC)

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include "wire/message_ids.h"
#include "wire/media_record.h"
#include "tools/recorder/options.h"
#include "tools/recorder/stream_producer.h"

namespace {

// The start-code form of a media record's payload (the same walk the decode thread does).
std::vector<uint8_t> StartCodeUnits(const std::vector<uint8_t>& record) {
  std::vector<uint8_t> out(record.size() + 1024);
  out.resize(orvix::ExtractPayload(record.data(), record.size(), out.data(), out.size()));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.mkv [SECONDS] [still|camera]\n", argv[0]);
    return 2;
  }
  av_log_set_level(AV_LOG_ERROR);
  const char* path = argv[1];
  const double seconds = argc > 2 ? std::atof(argv[2]) : 20.0;

  orvix::recorder::RecorderOptions options;  // the simulator's defaults: NTSC, fields, group of 30
  if (argc > 3 && std::strcmp(argv[3], "camera") == 0) options.scene = orvix::recorder::Scene::kCamera;
  orvix::recorder::StreamProducer producer(options);
  if (!producer.Open()) {
    std::fprintf(stderr, "encoder failed: %s\n", producer.error().c_str());
    return 1;
  }
  const std::vector<uint8_t> parameterSets = StartCodeUnits(producer.ConfigRecord());

  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "matroska", path) < 0 || !out) return 1;
  AVStream* stream = avformat_new_stream(out, nullptr);
  stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
  stream->codecpar->codec_id = AV_CODEC_ID_H264;
  stream->codecpar->width = options.width;
  stream->codecpar->height = options.pictureHeight();
  stream->codecpar->format = 0;  // yuv420p
  stream->codecpar->extradata =
      static_cast<uint8_t*>(av_mallocz(parameterSets.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  std::copy(parameterSets.begin(), parameterSets.end(), stream->codecpar->extradata);
  stream->codecpar->extradata_size = static_cast<int>(parameterSets.size());
  const AVRational frameTime = options.pal ? AVRational{1, 25} : AVRational{1001, 30000};
  stream->time_base = frameTime;
  stream->avg_frame_rate = stream->r_frame_rate = av_inv_q(frameTime);
  if (avio_open(&out->pb, path, AVIO_FLAG_WRITE) < 0 || avformat_write_header(out, nullptr) < 0) {
    std::fprintf(stderr, "cannot write %s\n", path);
    return 1;
  }

  const int frames = static_cast<int>(seconds * av_q2d(av_inv_q(frameTime)));
  std::vector<orvix::recorder::StreamMessage> messages;
  AVPacket* packet = av_packet_alloc();
  for (int i = 0; i < frames; ++i) {
    messages.clear();
    orvix::recorder::FrameRequest f;
    f.group = 0;
    f.seconds = 1'700'000'000 + static_cast<int64_t>(i * av_q2d(frameTime));
    f.keyFrame = i % options.gopFrames == 0;
    if (!producer.ProduceFrame(f, messages)) return 1;
    for (const auto& m : messages) {
      if (m.id != orvix::RSP_LIVE_MEDIA) continue;
      std::vector<uint8_t> units = StartCodeUnits(m.body);
      // Parameter sets in front of each key frame, as the decode thread feeds its decoder.
      if (f.keyFrame) units.insert(units.begin(), parameterSets.begin(), parameterSets.end());
      if (av_new_packet(packet, static_cast<int>(units.size())) < 0) return 1;
      std::copy(units.begin(), units.end(), packet->data);
      packet->pts = packet->dts = av_rescale_q(i, frameTime, stream->time_base);
      packet->duration = av_rescale_q(1, frameTime, stream->time_base);
      packet->stream_index = stream->index;
      if (f.keyFrame) packet->flags |= AV_PKT_FLAG_KEY;
      if (av_interleaved_write_frame(out, packet) < 0) return 1;
    }
  }
  av_packet_free(&packet);
  av_write_trailer(out);
  avio_closep(&out->pb);
  avformat_free_context(out);
  std::printf("%s: %d frames of %dx%d, group of pictures %d\n", path, frames, options.width,
              options.pictureHeight(), options.gopFrames);
  return 0;
}
