#pragma once
// A stream captured in process from the simulator's stream producer, kept as wire bytes, and
// the bare libavcodec decode of its H.264 units with the decode thread's settings: the peer
// figure the live path benchmarks set their own against.

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "link/stream_state.h"
#include "media/decode_thread.h"
#include "tools/recorder/options.h"
#include "tools/recorder/stream_producer.h"
#include "wire/byte_order.h"
#include "wire/media_record.h"
#include "wire/message_ids.h"
#include "wire/packet_header.h"
#include "wire/parameter_sets.h"
#include "wire/stream_info_record.h"

namespace orvix::bench {

inline double CpuSeconds(clockid_t id) {
  timespec t{};
  clock_gettime(id, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The captured stream: wire bytes of every message, as the recorder sends them.
struct Capture {
  bool pal = false;
  uint32_t ticks = kFrameTicksNtsc;
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;
  std::vector<size_t> frameEnd;         // end of frame k's messages
  std::vector<size_t> frameStampBegin;  // first of frame k's entries in stampFields
  std::vector<size_t> stampFields;      // offset of every media record's time stamp
  std::vector<uint32_t> stamps;         // as captured, per stampFields entry
  int gop = 30;
  size_t frames() const { return frameEnd.size(); }
};

// Frames from the simulator's own stream producer, made as `o` asks (standard, scene, audio).
inline bool CaptureLive(const recorder::RecorderOptions& o, int frames, Capture& c) {
  recorder::StreamProducer producer(o);
  if (!producer.Open()) {
    std::fprintf(stderr, "encoder failed: %s\n", producer.error().c_str());
    return false;
  }
  c.pal = o.pal;
  c.gop = o.gopFrames;
  c.ticks = o.frameTicks();
  c.width = o.width;
  c.height = o.pictureHeight();
  std::vector<recorder::StreamMessage> messages;
  for (int i = 0; i < frames; ++i) {
    messages.clear();
    recorder::FrameRequest f;
    f.seconds = 1'700'000'000 + static_cast<int64_t>(i) * c.ticks / 90000;
    f.keyFrame = i % o.gopFrames == 0;
    if (!producer.ProduceFrame(f, messages)) return false;
    c.frameStampBegin.push_back(c.stampFields.size());
    for (const auto& m : messages) {
      const size_t at = c.bytes.size();
      c.bytes.resize(at + kPacketHeaderSize + m.body.size());
      WritePacketHeader(MakeHeader(m.id, static_cast<uint32_t>(m.body.size())), c.bytes.data() + at);
      std::memcpy(c.bytes.data() + at + kPacketHeaderSize, m.body.data(), m.body.size());
      if (m.mediaRecord) {
        const size_t field = at + kPacketHeaderSize + media_record_offset::kTimeStamp;
        c.stampFields.push_back(field);
        c.stamps.push_back(ReadU32BE(c.bytes.data() + field));
      }
    }
    c.frameEnd.push_back(c.bytes.size());
  }
  c.frameStampBegin.push_back(c.stampFields.size());
  return true;
}

// Bare decode: the same units the decode thread hands its decoder, straight to libavcodec.
struct Units {
  std::vector<uint8_t> data;                   // each unit followed by the decoder's padding
  std::vector<std::pair<size_t, int>> units;  // offset, length
};

inline Units CollectUnits(const Capture& c) {
  Units u;
  ParameterSets sets;
  std::vector<uint8_t> stream(DecodeThread::kDecodeBufferSize);
  for (size_t at = 0; at < c.bytes.size();) {
    const PacketHeader h = ReadPacketHeader(c.bytes.data() + at);
    const uint8_t* body = c.bytes.data() + at + kPacketHeaderSize;
    const uint32_t n = h.bodyLength;
    at += kPacketHeaderSize + n;
    if (h.messageId == RSP_LIVE_INFO && HasStreamInfoMagic(body, n)) {
      StreamInfoCopy copy;
      StoreStreamInfo(body, n, copy);
      sets.BeginConnection();
      sets.Load(copy);
      continue;
    }
    MediaRecordHeader r;
    if (h.messageId != RSP_LIVE_MEDIA || !ReadMediaRecordHeader(body, n, r) || r.streamType != kStreamTypeVideo) {
      continue;
    }
    uint32_t length = 0;
    if (r.sampleFlags & SAMPLE_SYNC_POINT) {
      length = sets.Length();
      std::memcpy(stream.data(), sets.Data(), length);
    }
    length += ExtractPayload(body, n, stream.data() + length, stream.size() - length);
    const uint8_t* p = stream.data();
    while (length >= 4) {
      const uint32_t unit = FindNextUnit(p, length);
      if (unit == 0) break;
      const bool supplemental = (p[2] == 1 ? p[3] : p[4]) == kSupplementalUnitFirstByte;
      if (!supplemental) {
        u.units.push_back({u.data.size(), static_cast<int>(unit)});
        u.data.insert(u.data.end(), p, p + unit);
        u.data.insert(u.data.end(), AV_INPUT_BUFFER_PADDING_SIZE, 0);
      }
      p += unit;
      length -= unit;
    }
  }
  return u;
}

// CPU ms per picture of one pass over the units, with the decode thread's decoder settings.
inline double BareDecodeMs(const Units& u, int& pictures) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  context->flags |= AV_CODEC_FLAG_LOW_DELAY;
  context->flags2 |= AV_CODEC_FLAG2_CHUNKS;
  context->thread_count = 1;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  pictures = 0;
  if (avcodec_open2(context, codec, nullptr) != 0) return -1;
  const double start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  for (const auto& [offset, length] : u.units) {
    packet->data = const_cast<uint8_t*>(u.data.data() + offset);
    packet->size = length;
    if (avcodec_send_packet(context, packet) < 0) continue;
    while (avcodec_receive_frame(context, frame) == 0) {
      ++pictures;
      av_frame_unref(frame);
    }
  }
  const double spent = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  return pictures > 0 ? spent * 1000.0 / pictures : -1;
}

}  // namespace orvix::bench
