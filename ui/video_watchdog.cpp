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
  silentFor_ = {};
  if (!watching_ || !linkUp) {
    fired_ = false;
    return wasFired ? Change::kCleared : Change::kNone;
  }
  const Clock::time_point now = CurrentTime();
  if (!countKnown_ || picturesShown != lastCount_) {
    const bool newPicture = countKnown_;
    countKnown_ = true;
    lastCount_ = picturesShown;
    if (newPicture) {
      lastPicture_ = now;
      fired_ = false;
      return wasFired ? Change::kCleared : Change::kNone;
    }
  }
  silentFor_ = now - lastPicture_;
  if (limit_.count() <= 0) {
    fired_ = false;
    return wasFired ? Change::kCleared : Change::kNone;
  }
  if (!fired_ && silentFor_ >= limit_) {
    fired_ = true;
    return Change::kFired;
  }
  return Change::kNone;
}

}  // namespace orvix
