#include "media/decode_thread.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "wire/calendar.h"
#include "wire/message_ids.h"
#include "wire/packed_date_time.h"
#include "wire/media_record.h"
#include "media/media_log.h"

namespace orvix {
namespace {

// A video record that begins a group of pictures.
bool IsKeyFrameRecord(const uint8_t* record, uint32_t length) {
  MediaRecordHeader h;
  return ReadMediaRecordFixedFields(record, length, h) && h.boxTag == kBoxTagQbox &&
         h.streamType == kStreamTypeVideo && (h.sampleFlags & SAMPLE_SYNC_POINT) != 0;
}

bool IsSupplementalUnit(const uint8_t* p, uint32_t n) {
  return (n >= 5 && p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 1 && p[4] == kSupplementalUnitFirstByte) ||
         (n >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == kSupplementalUnitFirstByte);
}

}  // namespace

DecodeThread::DecodeThread(const Inputs& in)
    : queue_(in.records),
      event_(in.event),
      state_(in.state),
      parameterSets_(in.parameterSets),
      clock_(in.clock),
      sender_(in.sender),
      decodes_(in.decodePictures) {
  if (decodes_) {
    decodeBuffer_.reset(new uint8_t[kDecodeBufferSize]);
  }
  pictureHeader_ = MakeBgr24Header(0, 0);
}

DecodeThread::~DecodeThread() { Stop(); }

void DecodeThread::Start() {
  Stop();
  lastProblem_.reset();
  // A new connection starts playing, with nothing kept or held of the last one.
  ReleaseHold();
  kept_.Restart();
  heldLength_ = 0;
  reverseDue_.reset();
  running_ = true;
  thread_ = std::thread([this] { Run(); });
}

void DecodeThread::Stop() {
  running_ = false;
  event_.Set();
  if (thread_.joinable()) thread_.join();
  ReleaseDecoder();  // only now: the thread that used it has ended
}

DecodeThread::Counts DecodeThread::Totals() const {
  return {records_.load(),  keyFrames_.load(),      bytes_.load(),     pictures_.load(), audioRecords_.load(),
          goAheads_.load(), skippedRecords_.load(), keptShown_.load()};
}

void DecodeThread::Step(int pictures) {
  holding_ = true;
  stepsAsked_.fetch_add(pictures);
  event_.Set();
}

void DecodeThread::LandBefore(const DateTimeRecord& groupStart, bool thenPlay) {
  landingKeyFrame_ = false;
  playAfterLanding_ = thenPlay;
  landBefore_ = SecondsFromRecord(groupStart);
  holding_ = true;
  event_.Set();
}

void DecodeThread::EndStepBack() {
  int asked = stepsAsked_.load();
  while (asked < 0 && !stepsAsked_.compare_exchange_weak(asked, 0)) {
  }
  stepBackAsked_ = false;
  event_.Set();
}

void DecodeThread::SetReverse(bool on) {
  if (on) {
    stepsAsked_ = 0;
    reverseRestart_ = true;
    holding_ = true;
  }
  reverse_ = on;
  event_.Set();
}

void DecodeThread::ReleaseHold() {
  reverse_ = false;
  holding_ = false;
  stepsAsked_ = 0;
  stepBackAsked_ = false;
  landBefore_ = -1;
  event_.Set();
}

uint32_t DecodeThread::PlaybackSpeed() const {
  // Live video is shown as it comes, whatever speed playback was left at.
  return state_.streamMode.load() == kStreamSearch ? state_.speedEighths.load() : kNormalSpeedEighths;
}

float DecodeThread::SpeedFactor() const {
  return static_cast<float>(std::max<uint32_t>(PlaybackSpeed(), 1)) / static_cast<float>(kNormalSpeedEighths);
}

void DecodeThread::Report(DecodeProblem problem) {
  if (problem == lastProblem_) return;
  lastProblem_ = problem;
  qCWarning(lcMedia) << "decode thread:"
                     << (problem == DecodeProblem::kNoDecoder ? "no video decoder: records are dropped"
                                                              : "a picture larger than the display's frame is dropped");
  if (report_) report_(problem);
}

void DecodeThread::CreateDecoder() {
  decoder_ = H264Decoder::Create();  // logs why when it fails
  if (!decoder_) return;
  pictureHeader_ = MakeBgr24Header(0, 0);
  rememberedWidth_ = rememberedHeight_ = 0;
}

void DecodeThread::ReleaseDecoder() { decoder_.reset(); }

void DecodeThread::Run() {
  recordBuffer_.reset(new uint8_t[kRecordBufferSize]);
  inBandSets_.Clear();  // a new connection starts from its own stream-info record's sets
  lag_.Restart();
  if (decodes_) CreateDecoder();
  while (Running()) {
    if (holding_.load()) {
      if (!ServeHold()) event_.WaitFor(kWaitSlice);
      continue;
    }
    if (ReplayKept()) continue;
    uint32_t length = 0;
    if (NextRecord(length)) {
      DecodeRecord(recordBuffer_.get(), length);
      if (decodes_ && paced_.load(std::memory_order_relaxed)) PaceWait(pacer_.waitMs(), [this] { return Running() && !holding_.load(); });
      continue;
    }
    event_.WaitFor(kWaitSlice);
  }
  recordBuffer_.reset();
}

bool DecodeThread::NextRecord(uint32_t& length) {
  if (heldLength_ != 0) {
    length = std::exchange(heldLength_, 0);
    // Held back from a stream given up since: it goes as the queue's records of it went.
    if (!queue_.IsDropped(heldSequence_)) return true;
  }
  const bool popped = queue_.Pop(recordBuffer_.get(), kRecordBufferSize, length, &streamTime_, &arrivalNanos_);
  heldSequence_ = queue_.Taken();
  return popped;
}

void DecodeThread::HoldForEvenSpacing() {
  // Slower than real time the records are taken on schedule, but a key frame decodes several
  // times longer than the pictures after it and would be shown that much late. Each picture
  // is shown as long after its record was taken as twice the slowest decode lately: evenly
  // spaced.
  if (!paced_.load(std::memory_order_relaxed) || holding_.load() || state_.streamMode.load() != kStreamSearch) return;
  const auto now = FramePacer::Clock::now();
  const float tookMs = FramePacer::ElapsedMs(videoStartedAt_, now);
  // The slowest fades a little with every picture, so one slow decode does not hold the rest;
  // it is followed at every speed, so a slower one starts with it known.
  slowestDecodeMs_ = std::max(slowestDecodeMs_ * 0.998f, tookMs);
  if (PlaybackSpeed() >= kNormalSpeedEighths) return;
  // Twice the slowest: a key frame decoded while the next group pours in takes longer still.
  const float holdMs = std::min(2.0f * slowestDecodeMs_ + 1.0f, kMaxEvenSpacingHoldMs) - tookMs;
  if (holdMs > 0) std::this_thread::sleep_for(std::chrono::duration<float, std::milli>(holdMs));
}

bool DecodeThread::ReplayKept() {
  // After steps or reverse play the pictures of the group after the one shown are kept, and
  // the records waiting come after them: they are shown first, at the stamps' pace.
  if (!decodes_ || shownIndex_ + 1 >= kept_.Count()) return false;
  // Kept from a stream given up since (a jump or a search answered meanwhile): not shown.
  const auto givenUp = [this] { return queue_.IsDropped(heldSequence_); };
  const float speed = SpeedFactor();
  if (!givenUp() && paced_.load(std::memory_order_relaxed)) {
    PaceWait(static_cast<uint32_t>(KeptIntervalMs(shownIndex_) / speed),
             [&] { return Running() && !holding_.load() && !givenUp(); });
    if (holding_.load()) return true;
  }
  if (givenUp()) {
    shownIndex_ = kept_.Count() - 1;
    return false;
  }
  ShowKept(shownIndex_ + 1);
  if (shownIndex_ + 1 == kept_.Count()) {
    // Caught up: the pacing of the records after it goes on from this picture.
    pacer_.KeyFrame(kept_.At(shownIndex_).timeStamp);
    pacer_.Measure(FramePacer::Clock::now());
  }
  return true;
}

bool DecodeThread::ServeHold() {
  if (landBefore_.load() >= 0) return ServeLanding();
  if (stepBackAsked_.load()) return false;
  if (reverse_.load()) return ServeReverse();
  const int asked = stepsAsked_.load();
  if (asked < 0) {
    if (kept_.Count() == 0) {  // nothing of the group shown yet to step back from
      EndStepBack();
      return false;
    }
    stepsAsked_.fetch_add(1);
    if (shownIndex_ > 0) {
      ShowKept(shownIndex_ - 1);
      return true;
    }
    ReportStepBack(StepBackNeed::kGroupBefore, kept_.At(0).streamTime);
    return false;
  }
  if (asked == 0) return false;
  if (shownIndex_ + 1 < kept_.Count()) {
    stepsAsked_.fetch_sub(1);
    ShowKept(shownIndex_ + 1);
    return true;
  }
  uint32_t length = 0;
  if (!NextRecord(length)) return false;
  const uint64_t shownBefore = pictures_.load(std::memory_order_relaxed);
  DecodeRecord(recordBuffer_.get(), length);
  if (pictures_.load(std::memory_order_relaxed) != shownBefore) stepsAsked_.fetch_sub(1);
  return true;
}

bool DecodeThread::ServeLanding() {
  uint32_t length = 0;
  if (!NextRecord(length)) return false;
  if (IsKeyFrameRecord(recordBuffer_.get(), length) && SecondsFromRecord(streamTime_) >= landBefore_.load()) {
    landBefore_ = -1;
    stepBackAsked_ = false;
    if (landingKeyFrame_ && kept_.Count() > 0 && playAfterLanding_.load()) {
      // Played forward meanwhile: on from the group stepped back from, as if never left.
      heldLength_ = length;
      shownIndex_ = kept_.Count() - 1;
      reverse_ = false;
      holding_ = false;
    } else if (landingKeyFrame_ && kept_.Count() > 0) {
      // The group stepped back from: its key frame waits for the next step forward.
      heldLength_ = length;
      ShowKept(kept_.Count() - 1);
    } else {
      // The recorder has no group before it: the step ends on this group's first picture.
      reverse_ = false;
      DecodeRecord(recordBuffer_.get(), length);
      if (stepBackReporter_) stepBackReporter_(StepBackNeed::kNothingBefore, streamTime_);
    }
    return true;
  }
  if (IsKeyFrameRecord(recordBuffer_.get(), length)) landingKeyFrame_ = true;
  quiet_ = true;
  DecodeRecord(recordBuffer_.get(), length);
  quiet_ = false;
  return true;
}

void DecodeThread::ReportStepBack(StepBackNeed need, const DateTimeRecord& groupStart) {
  stepBackAsked_ = need == StepBackNeed::kGroupBefore;
  if (stepBackReporter_) stepBackReporter_(need, groupStart);
}

float DecodeThread::KeptIntervalMs(size_t index) const {
  const uint32_t ticks = kept_.At(index + 1).timeStamp - kept_.At(index).timeStamp;
  // Stamps that do not step forward by up to a second say nothing of the pace.
  if (ticks == 0 || ticks > FramePacer::kLongestStepTicks) {
    return state_.frameTicks.load() == kFrameTicksPal ? FramePacer::kPalFrameMs : FramePacer::kNtscFrameMs;
  }
  return static_cast<float>(ticks) / FramePacer::kTicksPerMs;
}

bool DecodeThread::ServeReverse() {
  if (kept_.Count() == 0) return false;  // nothing shown yet to go back from
  const auto now = FramePacer::Clock::now();
  if (reverseRestart_.exchange(false) || !reverseDue_) reverseDue_ = now;
  if (now < *reverseDue_) {
    const float waitMs = FramePacer::ElapsedMs(now, *reverseDue_);
    PaceWait(static_cast<uint32_t>(waitMs) + 1, [this] { return Running() && reverse_.load() && holding_.load(); });
    return true;
  }
  if (shownIndex_ == 0) {
    ReportStepBack(StepBackNeed::kGroupBefore, kept_.At(0).streamTime);
    return false;
  }
  const float speed = SpeedFactor();
  const auto interval = [&](size_t index) {
    return std::chrono::duration_cast<FramePacer::Clock::duration>(
        std::chrono::duration<float, std::milli>(KeptIntervalMs(index) / speed));
  };
  size_t next = shownIndex_ - 1;
  *reverseDue_ += interval(next);
  // Behind by more than a picture (a wait for the group before): pictures are passed over.
  while (next > 0 && *reverseDue_ + interval(next - 1) < now) {
    --next;
    *reverseDue_ += interval(next);
  }
  ShowKept(next);
  return true;
}

void DecodeThread::ShowKept(size_t index) {
  const KeptPictures::Kept kept = kept_.At(index);
  shownIndex_ = index;
  ShowPicture(kept.picture, kept.streamTime, kept.timeStamp);
  keptShown_.fetch_add(1, std::memory_order_relaxed);
}

void DecodeThread::DecodeRecord(const uint8_t* record, uint32_t length) {
  MediaRecordHeader h;
  records_.fetch_add(1, std::memory_order_relaxed);
  bytes_.fetch_add(length, std::memory_order_relaxed);
  // Too short for the fixed fields, or not a media record at all: nothing is owed for it.
  if (!ReadMediaRecordFixedFields(record, length, h) || h.boxTag != kBoxTagQbox) return;
  // A record whose sizes disagree with its length (boxSize below 24, a payload past its end)
  // is never taken apart. Its type, flags and time stamp stand all the same: a key frame
  // among such records still gets the go-ahead the recorder waits for during playback, and
  // still restarts the pacing; without them playback would stop here.
  MediaRecordHeader whole;
  const bool payloadReadable = ReadMediaRecordHeader(record, length, whole);
  const bool keyFrame = (h.sampleFlags & SAMPLE_SYNC_POINT) != 0;
  if (h.streamType == kStreamTypeVideo && keyFrame) keyFrames_.fetch_add(1, std::memory_order_relaxed);
  if (!decodes_) return;

  if (h.streamType == kStreamTypeVideo) {
    if (!payloadReadable && logged_.First("video record sizes")) {
      qCWarning(lcMedia) << "video records whose sizes do not fit them are not taken apart (boxSize" << h.boxSize
                         << "in a record of" << length << "bytes)";
    }
    const int64_t started = statistics_ ? StreamStatistics::NowNanos() : 0;
    DecodeVideo(record, length, h.timeStamp, keyFrame);  // its payload extracts to nothing
    if (statistics_) {
      StreamStatistics::Add(statistics_->decodeNanos, static_cast<uint64_t>(StreamStatistics::NowNanos() - started));
      StreamStatistics::Add(statistics_->decodedRecords, 1);
    }
  } else if (h.streamType == kStreamTypeAudio) {
    audioRecords_.fetch_add(1, std::memory_order_relaxed);
    // Sound is heard at real time only, and unpaced pictures (an export) run faster than it;
    // the operator's switch stays as it is.
    if (payloadReadable && state_.audioEnabled.load() && PlaybackSpeed() == kNormalSpeedEighths && !holding_.load() &&
        paced_.load(std::memory_order_relaxed) && audioHandler_) {
      const uint32_t n = ExtractPayload(record, length, decodeBuffer_.get(), kDecodeBufferSize);
      audioHandler_(decodeBuffer_.get(), n);
    }
    pacer_.SkipWait();
  }
}

void DecodeThread::DecodeVideo(const uint8_t* record, uint32_t length, uint32_t timeStamp, bool keyFrame) {
  videoStartedAt_ = FramePacer::Clock::now();
  uint32_t streamLength = 0;
  pacer_.SetSpeed(PlaybackSpeed());
  if (keyFrame) {
    // Steps and landings take the group as playback does: the recorder sends the next.
    if (state_.streamMode.load() == kStreamSearch && (state_.playbackRunning.load() || holding_.load())) {
      sender_.Send(BuildGoAheadAck());  // before the key frame is decoded
      goAheads_.fetch_add(1, std::memory_order_relaxed);
    }
    pacer_.KeyFrame(timeStamp);
    skipping_ = false;
    kept_.Restart();
    const bool inBand = !inBandSets_.Empty();
    streamLength = inBand ? inBandSets_.Length() : parameterSets_.Length();
    std::memcpy(decodeBuffer_.get(), inBand ? inBandSets_.Data() : parameterSets_.Data(), streamLength);
  } else {
    pacer_.Frame(timeStamp, state_.frameTicks.load(), state_.frameTicks.load() == kFrameTicksPal);
    if (skipping_) {
      // Paced like a shown picture, so the shown time keeps the asked speed, but not decoded:
      // the pictures after it in the group could not be decoded without it either.
      skippedRecords_.fetch_add(1, std::memory_order_relaxed);
      pacer_.Measure(FramePacer::Clock::now());
      return;
    }
  }
  streamStamp_ = timeStamp;
  const uint32_t prefix = streamLength;
  streamLength += ExtractPayload(record, length, decodeBuffer_.get() + streamLength, kDecodeBufferSize - streamLength);
  if (keyFrame && !inBandSets_.TakeFrom(decodeBuffer_.get() + prefix, streamLength - prefix) &&
      logged_.First("in-band parameter sets")) {
    qCWarning(lcMedia) << "a key frame's own parameter sets are larger than" << InBandParameterSets::kMaxBytes
                       << "bytes; they are not put in front of later key frames";
  }

  if (!decoder_) {
    Report(DecodeProblem::kNoDecoder);  // records are dropped rather than handed to a missing decoder
    streamLength = 0;
  }
  const uint8_t* p = decodeBuffer_.get();
  uint32_t remaining = streamLength;
  while (remaining > 0 && Running()) {
    const uint32_t n = FindNextUnit(p, remaining);
    if (IsSupplementalUnit(p, remaining)) {
      if (n == 0) break;
      p += n;
      remaining -= n;
      continue;
    }
    if (n == 0) break;
    const DecodedPicture picture = decoder_->Decode(p, n);  // the unit is taken whole
    if (!picture.empty()) HandlePicture(picture);
    p += n;
    remaining -= n;
    if (remaining < 4) break;
  }
  const auto now = FramePacer::Clock::now();
  float queuedMs = std::numeric_limits<float>::max();  // unknown without the arrival
  if (arrivalNanos_ != 0) {
    const FramePacer::Clock::time_point arrival{std::chrono::nanoseconds(arrivalNanos_)};
    pacer_.Measure(now, arrival, state_.streamMode.load() == kStreamLive);
    queuedMs = FramePacer::ElapsedMs(arrival, now);
  } else {
    pacer_.Measure(now);
  }
  // Faster than the decoder can go (the picture is late and its record waited in the queue,
  // rather than coming late from the recorder): the rest of the group is passed over and the
  // next key frame shown on time, rather than every picture shown later and later.
  // Unpaced (an export) every picture is decoded, however long it takes.
  if (paced_.load(std::memory_order_relaxed) && PlaybackSpeed() > kNormalSpeedEighths && !holding_.load() &&
      std::min(pacer_.lateMs(), queuedMs) > kLateBeforeSkippingMs) {
    skipping_ = true;
  }
}

void DecodeThread::HandlePicture(const DecodedPicture& picture) {
  // Its stream was given up while it was decoded (a jump answered meanwhile): not shown.
  if (queue_.IsDropped(heldSequence_)) return;
  // Playback's pictures are kept for steps back; an export's and live video's are not.
  if (state_.streamMode.load() == kStreamSearch && paced_.load(std::memory_order_relaxed)) {
    kept_.Keep(picture, streamTime_, streamStamp_);
    shownIndex_ = kept_.Count() == 0 ? 0 : kept_.Count() - 1;
  }
  if (quiet_) return;
  HoldForEvenSpacing();
  ShowPicture(picture, streamTime_, streamStamp_);
  if (statistics_) {
    const int64_t now = StreamStatistics::NowNanos();
    statistics_->behindNanos.store(lag_.Picture(streamStamp_, now), std::memory_order_relaxed);
    if (arrivalNanos_ != 0) {
      StreamStatistics::Add(statistics_->delayNanos, static_cast<uint64_t>(now - arrivalNanos_));
      StreamStatistics::Add(statistics_->delayedPictures, 1);
    }
  }
}

void DecodeThread::ShowPicture(const DecodedPicture& picture, const DateTimeRecord& streamTime, uint32_t timeStamp) {
  pictureHeader_.header.width = static_cast<int32_t>(picture.width);
  pictureHeader_.header.height = static_cast<int32_t>(picture.height);
  if (picture.width != rememberedWidth_ || picture.height != rememberedHeight_) {
    rememberedWidth_ = picture.width;
    rememberedHeight_ = picture.height;
    fieldBuffersWanted_ = true;  // made when first needed: a presenter's block needs none
  }
  if (!picture.luma) return;
  const int width = static_cast<int>(rememberedWidth_), height = static_cast<int>(rememberedHeight_);
  if (width > kMaxPictureWidth || height > kMaxPictureHeight) {
    Report(DecodeProblem::kPictureTooLarge);
    return;
  }
  const YuvPlanes planes{picture.luma, picture.cb, picture.cr};
  const size_t field = ColorConverter::FieldImageBytes(width, height);
  // Straight into the presenter's block when it has one, the odd-row field first: the frame is
  // then written once, where the display keeps it.
  uint8_t* block = presenter_ ? presenter_->FrameBlock(2 * field) : nullptr;
  uint8_t* even = nullptr;
  uint8_t* odd = nullptr;
  if (block != nullptr &&
      converter_.ConvertFieldsTo(planes, width, height, picture.lumaStride, picture.chromaStride, block + field, block)) {
    odd = block;
    even = block + field;
  } else {
    if (fieldBuffersWanted_) {
      fieldBuffersWanted_ = false;
      if (!converter_.AllocateBuffers(width, height)) {
        qCWarning(lcMedia) << "no field buffers for pictures of" << width << "x" << height << "; they are not shown";
      }
    }
    converter_.ConvertFields(planes, width, height, picture.lumaStride, picture.chromaStride, &even, &odd);
    if (!even || !odd || !converter_.IsReady()) return;  // no field buffers: nothing to compose
  }

  // The odd-row field first, then the even-row field: in the bottom-up frame the even rows
  // end up in the upper half. A presenter without a block copies the fields where it keeps
  // the frame.
  const ComposedFrame frame{pictureHeader_, odd, field, even, field};

  // The record's own stream time, not the newest one: in playback the receive thread runs
  // groups of pictures ahead of the one shown.
  const DateTimeRecord shown = clock_.ToShownTime(streamTime);
  pictures_.fetch_add(1, std::memory_order_relaxed);
  if (presenter_) presenter_->PresentStamped(frame, shown, timeStamp);
}

}  // namespace orvix
