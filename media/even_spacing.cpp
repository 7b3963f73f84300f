/*
 * Turns each picture's decode time into a hold that places it a fixed lead after its record was
 * taken.
 */
#include "media/even_spacing.h"

#include <algorithm>

namespace orvix {

float EvenSpacing::HoldMs(float tookMs, float speed, float frameMs) {
  constexpr float kFadePerPicture = 0.998f;
  slowestDecodeMs_ = std::max(slowestDecodeMs_ * kFadePerPicture, tookMs);
  if (!(speed < 1.0f) || !(speed > 0.0f)) return 0;
  const float halfInterval = frameMs > 0 ? frameMs / speed / 2.0f : 0;
  // For example, slowest 5 ms and 40 ms pictures at half speed give a lead of 40, so a 10 ms
  // decode holds 30.
  const float lead = std::min(std::max(2.0f * slowestDecodeMs_ + 1.0f, halfInterval), kMaxLeadMs);
  return std::max(lead - tookMs, 0.0f);
}

}  // namespace orvix
