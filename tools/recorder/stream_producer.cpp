#include "tools/recorder/stream_producer.h"

#include "wire/message_ids.h"
#include "wire/media_record.h"
#include "wire/stream_info_record.h"
#include "tools/recorder/picture_painter.h"
#include "tools/recorder/recorder_time.h"

namespace orvix::recorder {

namespace {
constexpr uint8_t kFillerUnitType = 12;
}  // namespace

std::u16string CameraTitle(uint32_t channel) {
  std::u16string t = u"Camera 00";
  t[7] = static_cast<char16_t>(u'0' + channel / 10);
  t[8] = static_cast<char16_t>(u'0' + channel % 10);
  return t;
}

int64_t CameraBitRate(int width, int height) {
  return kCameraBitRate * width * height / (704 * 480);
}

StreamProducer::StreamProducer(const RecorderOptions& options, const MotionEventScript* events)
    : options_(options), events_(events) {}

EncoderSettings StreamProducer::SettingsFor(const StreamFormat& format) const {
  EncoderSettings s;
  s.width = format.width;
  s.height = format.height;
  s.profile = format.profile;
  s.parameterSetId = format.parameterSetId;
  s.ownLog = options_.encoderLog;
  if (IsCameraLike(options_.scene)) s.bitRate = CameraBitRate(s.width, s.height);
  if (options_.pal) {
    s.framesPerSecondNum = 25;
    s.framesPerSecondDen = 1;
  }
  return s;
}

// The camera-like scenes are coded in the main profile, as a recorder's camera stream is.
bool StreamProducer::Open() {
  return encoder_.Open(
      SettingsFor({options_.width, options_.pictureHeight(), IsCameraLike(options_.scene) ? "main" : "baseline"}));
}

bool StreamProducer::StepFormat(bool& stepped) {
  stepped = false;
  const auto& steps = options_.faults.formatSteps;
  const uint32_t every = options_.faults.formatStepGroups;
  ++groups_;
  if (steps.empty() || every == 0 || groups_ == 1 || (groups_ - 1) % every != 0) return true;
  const StreamFormat& next = steps[formatStep_++ % steps.size()];
  stepped = true;
  return encoder_.Open(SettingsFor(next));
}

bool StreamProducer::ProduceFrame(const FrameRequest& f, std::vector<StreamMessage>& out) {
  const bool video = !options_.faults.noVideo;
  bool newFormat = false;
  if (video && f.keyFrame && !StepFormat(newFormat)) return false;
  if (video) {
    const PictureBuffer picture = encoder_.Picture();
    if (!picture.planes[0]) return false;
    const auto seconds = static_cast<uint32_t>(f.seconds);
    PaintGroupPicture(picture, options_.layout, f.group, static_cast<uint32_t>(frames_), seconds, f.playback,
                      options_.scene, events_, f.subSecondTicks / 90);
    if (!encoder_.Encode(f.keyFrame, picture_)) return false;
    if (newFormat) {
      // The client keeps the parameter sets of the connection's first stream-info record:
      // the new ones must travel with the pictures that need them.
      const std::vector<uint8_t>& sets = encoder_.ParameterUnits();
      picture_.payload.insert(picture_.payload.begin(), sets.begin(), sets.end());
    }
    if (picture_.keyFrame && options_.faults.padKeyFrames >= 2) {
      // A filler-data unit: its type byte, 0xFF bytes, and the closing stop bit.
      filler_.assign(options_.faults.padKeyFrames, 0xFF);
      filler_.front() = kFillerUnitType;
      filler_.back() = 0x80;
      AppendLengthPrefixedUnit(picture_.payload, filler_.data(), filler_.size());
    }
  } else {
    picture_.keyFrame = false;
  }

  // The client stamps every picture with the time of the stream-info record in front of it,
  // so one goes out not only with each key frame but also with the first picture of each new
  // second; otherwise a group that runs across a second would show the second it started in.
  if (picture_.keyFrame || !infoSeconds_ || *infoSeconds_ != f.seconds || infoGroup_ != f.group) {
    infoSeconds_ = f.seconds;
    infoGroup_ = f.group;
    StreamInfoFields info;
    info.channelGroup = static_cast<uint32_t>(f.group);
    const PackedMoment at = PackSeconds(f.seconds);
    info.date = at.date;
    info.time = at.time;
    for (size_t i = 0; i < kTitleCount; ++i) info.titles[i] = CameraTitle(static_cast<uint32_t>(4 * f.group + i + 1));
    info.configRecord = encoder_.ConfigRecord();
    out.push_back({f.playback ? uint16_t{RSP_PLAY_INFO} : uint16_t{RSP_LIVE_INFO}, BuildStreamInfoRecord(info), false});
  }

  const uint16_t mediaId = f.playback ? RSP_PLAY_MEDIA : RSP_LIVE_MEDIA;
  MediaRecordFields picture;
  picture.sampleFlags = picture_.keyFrame ? SAMPLE_SYNC_POINT : 0;
  picture.timeStamp = static_cast<uint32_t>(ticks_);
  if (video) {
    StreamMessage media{mediaId, {}, true};
    WriteMediaRecord(picture, picture_.payload.data(), picture_.payload.size(), media.body);
    out.push_back(std::move(media));
  }

  if (options_.audio && frames_ >= options_.faults.audioFromPicture) {
    audio_.clear();
    tone_.Generate(f.group, options_.frameTicks(), audio_);
    MediaRecordFields sound;
    sound.streamType = kStreamTypeAudio;
    sound.timeStamp = static_cast<uint32_t>(ticks_);
    StreamMessage record{mediaId, {}, true};
    WriteMediaRecord(sound, audio_.data(), audio_.size(), record.body);
    out.push_back(std::move(record));
  }

  ++frames_;
  ticks_ += options_.frameTicks();
  if (frames_ == options_.faults.stampJumpAfterPictures) ticks_ += static_cast<uint64_t>(options_.faults.stampJumpTicks);
  return true;
}

}  // namespace orvix::recorder
