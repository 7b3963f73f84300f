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
      takeDue_.reset();  // steps and landings take records when asked, not when due
      if (!ServeHold()) event_.WaitFor(kWaitSlice);
      continue;
    }
    if (ReplayKept()) continue;
    uint32_t length = 0;
    if (NextRecord(length)) {
      DecodeRecord(recordBuffer_.get(), length);
      if (decodes_ && paced_.load(std::memory_order_relaxed)) {
        takeDue_ = pacer_.nextDue();
        PaceWait(pacer_.waitMs(), [this] { return Running() && !holding_.load(); });
      }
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
  // Playback slower than real time only (media/even_spacing.h); steps show at once.
  if (!paced_.load(std::memory_order_relaxed) || holding_.load() || state_.streamMode.load() != kStreamSearch) return;
  // From when the record was due rather than when it was taken: a pace wait woken late is
  // made up for here too.
  const auto now = FramePacer::Clock::now();
  auto from = videoStartedAt_;
  if (takeDue_ && *takeDue_ < from && FramePacer::ElapsedMs(*takeDue_, from) < EvenSpacing::kMaxLeadMs) from = *takeDue_;
  const float tookMs = FramePacer::ElapsedMs(from, now);
  const float holdMs = evenSpacing_.HoldMs(tookMs, SpeedFactor(), pacer_.frameMs());
  if (holdMs <= 0) return;
  // A step, a jump or a stop meanwhile ends the hold.
  PaceWaitUntil(now + std::chrono::duration_cast<FramePacer::Clock::duration>(std::chrono::duration<float, std::milli>(holdMs)),
                kEvenSpacingSpinMs, [this] { return Running() && !holding_.load() && !queue_.IsDropped(heldSequence_); });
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
        !queue_.IsDropped(heldSequence_) &&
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
  std::shared_ptr<PictureTap> tap;
  {
    std::lock_guard guard(tapLock_);
    tap = tap_;
  }
  if (tap && tap->TakePicture(picture, clock_.ToShownTime(streamTime_), streamStamp_, heldSequence_)) {
    pictures_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  // Playback's pictures are kept for steps back; an export's and live video's are not.
  if (state_.streamMode.load() == kStreamSearch && paced_.load(std::memory_order_relaxed)) {
    kept_.Keep(picture, streamTime_, streamStamp_);
    shownIndex_ = kept_.Count() == 0 ? 0 : kept_.Count() - 1;
  }
  if (quiet_) return;
  HoldForEvenSpacing();
  ShowPicture(picture, streamTime_, streamStamp_);
  if (state_.streamMode.load() == kStreamSearch && paced_.load(std::memory_order_relaxed)) {
    // The same stream as the picture before unless the recorder answered a search since.
    played_.Shown(SecondsFromRecord(streamTime_), queue_.StreamStart() < lastShownSequence_);
    lastShownSequence_ = heldSequence_;
  }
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
  const ComposedFrame frame{pictureHeader_, odd, field, even, field, heldSequence_};

  // The record's own stream time, not the newest one: in playback the receive thread runs
  // groups of pictures ahead of the one shown.
  const DateTimeRecord shown = clock_.ToShownTime(streamTime);
  pictures_.fetch_add(1, std::memory_order_relaxed);
  if (presenter_) presenter_->PresentStamped(frame, shown, timeStamp);
}

}  // namespace orvix
