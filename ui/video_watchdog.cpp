#include "ui/video_watchdog.h"

namespace orvix {

VideoWatchdog::VideoWatchdog(std::chrono::milliseconds limit, Now now) : limit_(limit), now_(std::move(now)) {}

void VideoWatchdog::Watch() {
  watching_ = true;
  // The count is taken afresh at the next look, so pictures shown before pictures were due
  // do not count as new ones.
  countKnown_ = false;
  lastPicture_ = CurrentTime();
}

VideoWatchdog::Change VideoWatchdog::Look(uint64_t picturesShown, bool linkUp) {
  const bool wasFired = fired_;
  if (limit_.count() <= 0 || !watching_ || !linkUp) {
    fired_ = false;
    return wasFired ? Change::kCleared : Change::kNone;
  }
  if (!countKnown_ || picturesShown != lastCount_) {
    const bool newPicture = countKnown_;
    countKnown_ = true;
    lastCount_ = picturesShown;
    if (newPicture) {
      lastPicture_ = CurrentTime();
      fired_ = false;
      return wasFired ? Change::kCleared : Change::kNone;
    }
  }
  if (!fired_ && CurrentTime() - lastPicture_ >= limit_) {
    fired_ = true;
    return Change::kFired;
  }
  return Change::kNone;
}

}  // namespace orvix
