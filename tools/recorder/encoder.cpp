#include "tools/recorder/encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include "wire/media_record.h"

namespace orvix::recorder {

H264Encoder::H264Encoder() = default;

H264Encoder::~H264Encoder() { Close(); }

void H264Encoder::Close() {
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&context_);
  pts_ = 0;
  configRecord_.clear();
  parameterUnits_.clear();
}

bool H264Encoder::Open(const EncoderSettings& s) {
  Close();
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (!codec) {
    error_ = "libx264 encoder not available in libavcodec";
    return false;
  }
  context_ = avcodec_alloc_context3(codec);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!context_ || !frame_ || !packet_) {
    error_ = "out of memory";
    return false;
  }
  context_->width = s.width;
  context_->height = s.height;
  context_->pix_fmt = AV_PIX_FMT_YUV420P;
  context_->time_base = AVRational{s.framesPerSecondDen, s.framesPerSecondNum};
  context_->framerate = AVRational{s.framesPerSecondNum, s.framesPerSecondDen};
  // Key frames are forced by the caller; the encoder never inserts one of its own.
  context_->gop_size = 100000;
  context_->keyint_min = 100000;
  context_->max_b_frames = 0;
  context_->thread_count = 1;
  context_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  av_opt_set(context_->priv_data, "preset", "ultrafast", 0);
  av_opt_set(context_->priv_data, "tune", "zerolatency", 0);
  av_opt_set(context_->priv_data, "profile", s.profile.c_str(), 0);
  av_opt_set(context_->priv_data, "forced-idr", "1", 0);
  std::string params = "scenecut=0:aud=0";
  if (s.bitRate > 0) {
    // Capped at the mean rate with a buffer of half a second: no second of the stream carries
    // more than a recorder's link would, and a key frame stays well inside the 1 MB a viewer
    // takes for one record even at 1920x1080.
    context_->bit_rate = s.bitRate;
    context_->rc_max_rate = s.bitRate;
    context_->rc_buffer_size = static_cast<int>(s.bitRate / 2);
    // A camera's encoder has the deblocking filter on (the fastest preset leaves it off).
    params += ":deblock=1,0,0";
  } else {
    params += ":qp=22";
  }
  // The fastest preset turns off what sets the richer profiles apart; turn it on again, so a
  // main-profile stream really is coded as one (arithmetic coding, and 8x8 transforms in high).
  if (s.profile == "main" || s.profile == "high") params += ":cabac=1";
  if (s.profile == "high") params += ":8x8dct=1";
  // libx264 gives its one picture parameter set the sequence parameter set's number.
  if (s.parameterSetId != 0) params += ":sps-id=" + std::to_string(s.parameterSetId);
  av_opt_set(context_->priv_data, "x264-params", params.c_str(), 0);
  // Only the encoder's errors reach the log unless asked for: its banner at start and its
  // statistics when each connection's encoder closes are not the simulator's to print, even
  // inside another program that keeps the process's log level.
  if (!s.ownLog) context_->log_level_offset = AV_LOG_INFO - AV_LOG_ERROR;
  if (avcodec_open2(context_, codec, nullptr) < 0) {
    error_ = "libx264 refused the settings";
    return false;
  }
  frame_->format = AV_PIX_FMT_YUV420P;
  frame_->width = s.width;
  frame_->height = s.height;
  if (av_frame_get_buffer(frame_, 32) < 0) {
    error_ = "out of memory";
    return false;
  }
  std::vector<uint8_t>& units = parameterUnits_;
  ForEachAnnexBUnit(context_->extradata, static_cast<size_t>(context_->extradata_size),
                    [&](const uint8_t* u, size_t n) {
                      const uint8_t type = u[0] & 0x1F;
                      if (type == kUnitTypeSps || type == kUnitTypePps) AppendLengthPrefixedUnit(units, u, n);
                    });
  if (units.empty()) {
    error_ = "the encoder gave no parameter sets";
    return false;
  }
  MediaRecordFields fields;
  fields.sampleFlags = SAMPLE_CONFIG;
  WriteMediaRecord(fields, units.data(), units.size(), configRecord_);
  return true;
}

PictureBuffer H264Encoder::Picture() {
  PictureBuffer p;
  if (av_frame_make_writable(frame_) < 0) return p;
  for (int i = 0; i < 3; ++i) {
    p.planes[i] = frame_->data[i];
    p.strides[i] = frame_->linesize[i];
  }
  p.width = frame_->width;
  p.height = frame_->height;
  return p;
}

bool H264Encoder::Encode(bool keyFrame, EncodedPicture& out) {
  frame_->pict_type = keyFrame ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
  frame_->pts = pts_++;
  if (avcodec_send_frame(context_, frame_) < 0) return false;
  if (avcodec_receive_packet(context_, packet_) < 0) return false;
  out.payload.clear();
  out.keyFrame = (packet_->flags & AV_PKT_FLAG_KEY) != 0;
  ForEachAnnexBUnit(packet_->data, static_cast<size_t>(packet_->size),
                    [&](const uint8_t* u, size_t n) { AppendLengthPrefixedUnit(out.payload, u, n); });
  av_packet_unref(packet_);
  return !out.payload.empty();
}

}  // namespace orvix::recorder
