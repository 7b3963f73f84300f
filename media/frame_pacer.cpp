#include "media/frame_pacer.h"

namespace orvix {

float FramePacer::ElapsedMs(Clock::time_point start, Clock::time_point now) {
  constexpr double kFrequency = 1e9;  // counts per second of the nanosecond clock
  const double counts = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(now - start).count());
  const float seconds = static_cast<float>(counts / kFrequency);
  return seconds * 1000.0f;
}

void FramePacer::KeyFrame(uint32_t timeStamp) {
  expectedMs_ = 0;
  frameCount_ = 1;
  baseStamp_ = timeStamp;
}

void FramePacer::Frame(uint32_t timeStamp, uint32_t frameTicks, bool pal) {
  const uint32_t delta = timeStamp - baseStamp_;  // unsigned: a 32-bit wrap still gives the right interval
  if (static_cast<int32_t>(delta) < 0) {
    KeyFrame(timeStamp);
    return;
  }
  ++frameCount_;
  const uint32_t q = frameTicks ? delta / frameTicks : 0;
  const float frameMs = pal ? kPalFrameMs : kNtscFrameMs;
  const auto interval = static_cast<uint32_t>(static_cast<float>(q) * frameMs);
  expectedMs_ = expectedMs_ + static_cast<float>(interval);
  baseStamp_ = timeStamp;
}

void FramePacer::Measure(Clock::time_point now) {
  const float elapsed = ElapsedMs(reference_, now);
  if (frameCount_ == 1) {
    reference_ = now;
    waitMs_ = 0;
    return;
  }
  waitMs_ = expectedMs_ > elapsed ? static_cast<uint32_t>(expectedMs_ - elapsed) : 0;
}

}  // namespace orvix
