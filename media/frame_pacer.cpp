#include "media/frame_pacer.h"

namespace orvix {

float FramePacer::ElapsedMs(Clock::time_point start, Clock::time_point now) {
  constexpr double kFrequency = 1e9;  // counts per second of the nanosecond clock
  const double counts = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(now - start).count());
  const float seconds = static_cast<float>(counts / kFrequency);
  return seconds * 1000.0f;
}

void FramePacer::KeyFrame(uint32_t timeStamp) {
  groupBefore_ = frameCount_ > 0;
  keyDueMs_ = expectedMs_;
  // The key frame itself stays on screen for one frame: its group's clock starts one frame
  // interval in, and Measure holds the next record back by that interval.
  expectedMs_ = speed_ == 1.0f ? static_cast<float>(lastIntervalMs_) : lastFrameMs_ / speed_;
  frameCount_ = 1;
  baseStamp_ = timeStamp;
}

void FramePacer::Frame(uint32_t timeStamp, uint32_t frameTicks, bool pal) {
  if (frameCount_ == 0) {
    // The first record since start is not a key frame: the group starts here, with nothing
    // to hold and no interval from a stamp that was never seen.
    frameCount_ = 1;
    baseStamp_ = timeStamp;
    expectedMs_ = 0;
    groupBefore_ = false;
    return;
  }
  const uint32_t delta = timeStamp - baseStamp_;  // unsigned: a 32-bit wrap still gives the right interval
  if (static_cast<int32_t>(delta) < 0 || delta > kLongestStepTicks) {
    KeyFrame(timeStamp);
    return;
  }
  ++frameCount_;
  const uint32_t q = frameTicks ? delta / frameTicks : 0;
  const float frameMs = pal ? kPalFrameMs : kNtscFrameMs;
  const auto interval = static_cast<uint32_t>(static_cast<float>(q) * frameMs);
  // At another speed the stamps' own interval is divided: whole milliseconds would make 1/8x
  // three milliseconds a picture off.
  const float exactMs = static_cast<float>(delta) / kTicksPerMs;
  expectedMs_ = expectedMs_ + (speed_ == 1.0f ? static_cast<float>(interval) : exactMs / speed_);
  baseStamp_ = timeStamp;
  if (q == 1) {
    lastIntervalMs_ = interval;
    lastFrameMs_ = exactMs;
  }
}

void FramePacer::Measure(Clock::time_point now) {
  const float elapsed = ElapsedMs(reference_, now);
  if (frameCount_ == 1) {
    reference_ = now;
    waitMs_ = static_cast<uint32_t>(expectedMs_);
    lateMs_ = 0;
    return;
  }
  WaitFor(elapsed);
}

void FramePacer::WaitFor(float elapsed) {
  waitMs_ = expectedMs_ > elapsed ? static_cast<uint32_t>(expectedMs_ - elapsed) : 0;
  lateMs_ = elapsed > expectedMs_ ? elapsed - expectedMs_ : 0;
}

void FramePacer::Measure(Clock::time_point now, Clock::time_point arrival, bool live) {
  if (frameCount_ == 1 && groupBefore_) {
    if (live && lastIntervalMs_ > 0 && ElapsedMs(arrival, now) > 0.5f * static_cast<float>(lastIntervalMs_)) {
      return RestartAt(arrival, now);
    }
    const auto due = reference_ + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<float, std::milli>(keyDueMs_));
    if (arrival <= due && due < now) return RestartAt(due, now);
  }
  Measure(now);
}

void FramePacer::RestartAt(Clock::time_point reference, Clock::time_point now) {
  reference_ = reference;
  WaitFor(ElapsedMs(reference_, now));
}

}  // namespace orvix
