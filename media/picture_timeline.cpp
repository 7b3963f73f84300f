#include "media/picture_timeline.h"

namespace orvix {

int64_t PictureTimeline::Place(int64_t shownSeconds, uint32_t timeStamp) {
  if (!started_) {
    started_ = true;
    firstSeconds_ = shownSeconds;
    lastStamp_ = timeStamp;
    lastPlace_ = 0;
    return 0;
  }
  // Unsigned, so a stamp that wrapped past 2^32 still gives the right step.
  const uint32_t step = timeStamp - lastStamp_;
  lastStamp_ = timeStamp;
  const bool backwards = step >= 0x80000000u;
  int64_t place = lastPlace_ + static_cast<int64_t>(step);
  // A picture shown at second S lies within [S, S + 1) of the recording; a second more either
  // way allows for the stream-info record arriving a picture early or late.
  const int64_t byShownTime = (shownSeconds - firstSeconds_) * kTicksPerSecond;
  if (backwards || place < byShownTime - kTicksPerSecond || place >= byShownTime + 2 * kTicksPerSecond) {
    place = byShownTime;
  }
  if (place <= lastPlace_) place = lastPlace_ + 1;
  lastPlace_ = place;
  return place;
}

}  // namespace orvix
