/*
 * Keeps at most one open event. Add first closes it when the picture comes a join gap or more
 * after its end, or before it, then opens or extends one with a picture that has motion. Close
 * drops events shorter than the minimum.
 */
#include "motion/motion_events.h"

namespace orvix {

MotionEvents::MotionEvents(int64_t joinGapMs, int64_t minimumEventMs)
    : joinGapMs_(joinGapMs), minimumEventMs_(minimumEventMs) {}

std::optional<MotionEvent> MotionEvents::Close() {
  std::optional<MotionEvent> event = open_;
  open_.reset();
  // e.g. a minimum of 1000 with start 2000 and end 2900 gives 900 and the event is dropped; a
  // one-picture event has length 0.
  if (event && event->endMs - event->startMs < minimumEventMs_) event.reset();
  return event;
}

MotionEvents::Step MotionEvents::Add(const Picture& picture) {
  Step step;
  // A moment earlier than the event's last one cannot belong to it either.
  if (open_ && (picture.momentMs - open_->endMs >= joinGapMs_ || picture.momentMs < open_->endMs)) {
    step.closed = Close();
  }
  if (!picture.hasMotion) return step;
  if (!open_) {
    open_ = MotionEvent{picture.momentMs, picture.momentMs, picture.index, picture.momentMs, picture.share, picture.box};
    step.newPeak = true;
    return step;
  }
  open_->endMs = picture.momentMs;
  // Strictly greater, so on a tie the earlier picture stays the peak.
  if (picture.share > open_->peakShare) {
    open_->peakIndex = picture.index;
    open_->peakMs = picture.momentMs;
    open_->peakShare = picture.share;
    open_->peakBox = picture.box;
    step.newPeak = true;
  }
  return step;
}

std::optional<MotionEvent> MotionEvents::Finish() { return Close(); }

}  // namespace orvix
