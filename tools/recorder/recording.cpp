/*
 * Keeps the recorded span as bounds worked out once: the first moment, a gap in the middle, and an
 * end that LastAt moves on in whole steps as time passes.
 */
#include "tools/recorder/recording.h"

#include <algorithm>

namespace orvix::recorder {

Recording::Recording(int64_t end, int64_t lengthSeconds, int64_t stepSeconds)
    : end_(end), step_(std::max<int64_t>(1, stepSeconds)) {
  // Example, length 3600 ending at E: first E-3600, gap from E-1800 up to E-1620.
  const int64_t length = std::max<int64_t>(20, lengthSeconds);
  first_ = end - length;
  // The gap: a twentieth of the span, starting at its middle.
  gapStart_ = first_ + length / 2;
  gapEnd_ = gapStart_ + std::max<int64_t>(2, length / 20);
}

int64_t Recording::LastAt(int64_t now) const {
  if (now <= end_) return end_;
  return end_ + (now - end_) / step_ * step_;
}

bool Recording::IsRecorded(int64_t moment, int64_t now) const {
  return moment >= first_ && moment <= LastAt(now) && (moment < gapStart_ || moment >= gapEnd_);
}

std::optional<int64_t> Recording::Nearest(int64_t wanted, int64_t now) const {
  if (wanted < first_ || wanted > LastAt(now)) return std::nullopt;
  if (wanted < gapStart_ || wanted >= gapEnd_) return wanted;
  const int64_t before = gapStart_ - 1;
  // A moment equally far from both edges gets the one before the gap.
  return wanted - before <= gapEnd_ - wanted ? before : gapEnd_;
}

}  // namespace orvix::recorder
