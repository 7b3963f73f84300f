/*
 * Shown grows one run of consecutive seconds and, when the stream skips ahead, notes a leap before
 * closing the run; Take hands the noted lists to the window thread. Both lock mutex_, and EndRun
 * relies on its caller already holding it.
 */
#include "media/played_spans.h"

#include <algorithm>

#include "media/media_log.h"

namespace orvix {

void PlayedSpans::Shown(int64_t second, bool continues) {
  std::lock_guard lock(mutex_);
  // A run [10, 12) takes 10, 11 or 12, and only 12 extends it, to [10, 13).
  if (run_ && continues && second >= run_->first && second <= run_->second) {
    run_->second = std::max(run_->second, second + 1);  // the same or the next second
    return;
  }
  if (run_ && continues && second > run_->second) {
    if (noted_.leaps.size() == kMaxNoted) {
      noted_.leaps.erase(noted_.leaps.begin());
      if (logged_.First("leaps")) qCWarning(lcMedia) << "played leaps were not taken; the oldest are forgotten";
    }
    // Second 12 is caught above, so this is a real gap: run [10, 13) followed by second 15 gives
    // leap [12, 15).
    noted_.leaps.emplace_back(run_->second - 1, second);
  }
  EndRun();
  run_ = Span{second, second + 1};
}

void PlayedSpans::EndRun() {
  if (!run_) return;
  if (noted_.seen.size() == kMaxNoted) {
    noted_.seen.erase(noted_.seen.begin());
    if (logged_.First("runs")) qCWarning(lcMedia) << "played runs were not taken; the oldest are forgotten";
  }
  noted_.seen.push_back(*run_);
  run_.reset();
}

PlayedSpans::Noted PlayedSpans::Take() {
  std::lock_guard lock(mutex_);
  Noted out = std::move(noted_);
  noted_ = {};
  // The ongoing run is copied but not ended, so it appears again in the next Take.
  if (run_) out.seen.push_back(*run_);
  return out;
}

}  // namespace orvix
