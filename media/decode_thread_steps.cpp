// The decode thread's steps, landings and reverse play: what the window thread asks for, and
// how the thread serves it while it holds on the picture shown (see media/decode_thread.h).
#include <utility>

#include "media/decode_thread.h"
#include "wire/calendar.h"
#include "wire/media_record.h"
#include "wire/message_ids.h"

namespace orvix {
namespace {

// A video record that begins a group of pictures.
bool IsKeyFrameRecord(const uint8_t* record, uint32_t length) {
  MediaRecordHeader h;
  return ReadMediaRecordFixedFields(record, length, h) && h.boxTag == kBoxTagQbox &&
         h.streamType == kStreamTypeVideo && (h.sampleFlags & SAMPLE_SYNC_POINT) != 0;
}

}  // namespace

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
  if (ticks == 0 || ticks > FramePacer::kLongestStepTicks) return NominalFrameMs();
  return static_cast<float>(ticks) / FramePacer::kTicksPerMs;
}

float DecodeThread::NominalFrameMs() const {
  return state_.frameTicks.load() == kFrameTicksPal ? FramePacer::kPalFrameMs : FramePacer::kNtscFrameMs;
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
  const float speed = SpeedFactor();
  const auto duration = [](float ms) {
    return std::chrono::duration_cast<FramePacer::Clock::duration>(std::chrono::duration<float, std::milli>(ms));
  };
  if (shownIndex_ == 0) {
    // The group before's last picture is due now, whenever it comes; the one before it a
    // picture later. Without that slot each group would go back one picture's time too fast.
    *reverseDue_ += duration(NominalFrameMs() / speed);
    ReportStepBack(StepBackNeed::kGroupBefore, kept_.At(0).streamTime);
    return false;
  }
  const auto interval = [&](size_t index) { return duration(KeptIntervalMs(index) / speed); };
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
  played_.Shown(SecondsFromRecord(kept.streamTime), false);  // steps and reverse: no leaps
  keptShown_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace orvix
