#pragma once
// VideoWatchdog: notices video that has stopped while the link still looks fine. The owner
// says when pictures are due (Watch: live after the login chain, Unfreeze, Live, Play) and
// when they are not (Unwatch: Freeze, Pause, a search, the set-up of a connection), and
// looks at the count of pictures shown at a steady tick; when that count has not moved for
// the limit while pictures are due, the watchdog fires, and it clears at the first new
// picture, when pictures stop being due or when the link goes.
//
// Window thread only. The picture count is read by the owner from the decode thread's atomic
// counter; the time comes from the clock given, so tests step it by hand.

#include <chrono>
#include <cstdint>
#include <functional>

namespace orvix {

class VideoWatchdog {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;
  enum class Change { kNone, kFired, kCleared };

  static constexpr std::chrono::seconds kDefaultLimit{3};

  // A limit of zero turns the watchdog off; no clock: the steady clock.
  explicit VideoWatchdog(std::chrono::milliseconds limit = kDefaultLimit, Now now = {});

  void SetLimit(std::chrono::milliseconds limit) { limit_ = limit; }
  std::chrono::milliseconds limit() const { return limit_; }

  // Pictures are due from now on; the time without one counts from here.
  void Watch();
  // Pictures are not due; a watchdog that fired clears at the next Look.
  void Unwatch() { watching_ = false; }

  // One look: `picturesShown` is the count of pictures shown so far, `linkUp` whether the
  // link is established and not being reset.
  Change Look(uint64_t picturesShown, bool linkUp);

  bool watching() const { return watching_; }
  bool fired() const { return fired_; }
  // How long pictures have been due without one, as of the last look (zero while none are
  // due or the link is down). Kept with the watchdog off as well.
  Clock::duration silentFor() const { return silentFor_; }

 private:
  Clock::time_point CurrentTime() const { return now_ ? now_() : Clock::now(); }

  std::chrono::milliseconds limit_;
  Now now_;
  bool watching_ = false;
  bool fired_ = false;
  uint64_t lastCount_ = 0;
  bool countKnown_ = false;
  Clock::time_point lastPicture_{};
  Clock::duration silentFor_{};
};

}  // namespace orvix
