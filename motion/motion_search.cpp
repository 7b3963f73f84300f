/*
 * Feeds the pictures of one time span to a motion detector and collects what it finds. Arm sets
 * from which record sequence on pictures belong to the span; TakePicture then skips pictures
 * before the span's start, marks the end once past it, cuts the chosen camera out, turns its time
 * into milliseconds and feeds it, folding each moving share into a per-second activity strip and
 * each closed event into a found entry with a thumbnail. Finish closes the last event. All state
 * is read and written under lock_.
 */
#include "motion/motion_search.h"

#include <algorithm>
#include <utility>

#include "render/camera_quadrant.h"
#include "wire/calendar.h"

namespace orvix {

MotionSearch::MotionSearch(const Settings& settings)
    : settings_(settings), detector_(settings.detection) {}

DecodedPicture MotionSearch::CameraPicture(const DecodedPicture& picture, int camera) {
  // The whole picture, and an empty one, are returned as they are.
  if (camera == kWholePicture || picture.empty()) return picture;
  const WovenCamera w = CameraInWovenPicture(camera, static_cast<int>(picture.width), static_cast<int>(picture.height));
  if (w.width <= 0 || w.height <= 0) return {};
  DecodedPicture view;
  // The camera's pixels are every other row of the picture from firstRow on, which is why both
  // strides are doubled below.
  view.luma = picture.luma + static_cast<ptrdiff_t>(w.firstRow) * picture.lumaStride + w.x;
  view.cb = picture.cb + static_cast<ptrdiff_t>(w.firstRow) * picture.chromaStride + w.x / 2;
  view.cr = picture.cr + static_cast<ptrdiff_t>(w.firstRow) * picture.chromaStride + w.x / 2;
  view.lumaStride = 2 * picture.lumaStride;
  view.chromaStride = 2 * picture.chromaStride;
  view.width = static_cast<uint32_t>(w.width);
  view.height = static_cast<uint32_t>(w.height);
  return view;
}

void MotionSearch::Arm(uint64_t afterSequence) {
  std::lock_guard guard(lock_);
  armed_ = true;
  armedAfter_ = afterSequence;
}

bool MotionSearch::TakePicture(const DecodedPicture& picture, const DateTimeRecord& shownTime, uint32_t timeStamp,
                               uint64_t recordSequence) {
  std::lock_guard guard(lock_);
  // Not yet the span's stream: the picture is shown as any other.
  if (!armed_ || (recordSequence != 0 && recordSequence <= armedAfter_)) return false;
  // Once past the end every later picture is taken but not fed.
  if (progress_.pastEnd) return true;
  // Compared in whole seconds: with the end at second 100, a picture at 99.9 s is fed and one at
  // 100.0 s ends the span.
  if (settings_.to && SecondsFromRecord(shownTime) >= SecondsFromRecord(*settings_.to)) {
    progress_.pastEnd = true;
    return true;
  }
  // The group found for the span may start before its first moment.
  if (settings_.from && SecondsFromRecord(shownTime) < SecondsFromRecord(*settings_.from)) return true;
  const DecodedPicture camera = CameraPicture(picture, settings_.camera);
  if (camera.empty()) return true;
  const PixelBox part{0, 0, static_cast<int>(camera.width), static_cast<int>(camera.height)};

  // Placed once, at the first camera picture, since only then is the camera's size known.
  if (!region_) {
    region_ = RegionInCamera(settings_.region, part.width, part.height);
    detector_.SetRegion(*region_);
  }
  const int64_t momentMs = MomentMsLocked(shownTime, timeStamp);
  const LumaView view{camera.luma, part.width, part.height, camera.lumaStride};
  const MotionVerdict verdict = detector_.Feed(view, momentMs);
  ++progress_.pictures;
  if (!progress_.firstMs) progress_.firstMs = momentMs;
  progress_.lastMs = momentMs;

  // Rounds towards minus infinity, so -1 ms falls in second -1 and not 0.
  const int64_t second = momentMs >= 0 ? momentMs / 1000 : (momentMs - 999) / 1000;
  const auto share = static_cast<float>(verdict.movingShare);
  // Only the last entry is compared: a second keeps the largest share of its pictures, and a
  // second that comes back after another starts a new entry.
  if (activity_.empty() || activity_.back().second != second) {
    activity_.push_back({second, share});
  } else {
    activity_.back().share = std::max(activity_.back().share, share);
  }
  // The event that ended before this picture takes the peak kept so far; this picture may be
  // the next one's first peak.
  if (verdict.closed) CloseLocked(*verdict.closed);
  // Each new peak replaces the kept picture, so it is always the open event's latest peak.
  if (verdict.newPeak && settings_.thumbnails) peak_.Keep(camera, part);
  return true;
}

int64_t MotionSearch::MomentMsLocked(const DateTimeRecord& shownTime, uint32_t timeStamp) {
  const int64_t seconds = SecondsFromRecord(shownTime);
  const int64_t place = timeline_.Place(seconds, timeStamp);  // 90 kHz ticks after the first picture
  if (!firstSecond_) firstSecond_ = seconds;
  // place / 90 turns 90 kHz ticks into milliseconds after the first picture's second, e.g. a first
  // second of 1000 and 180000 ticks give 1000000 + 2000 ms.
  return *firstSecond_ * 1000 + place / (PictureTimeline::kTicksPerSecond / 1000);
}

void MotionSearch::CloseLocked(const MotionEvent& event) {
  Found found{event, {}};
  // With no region placed yet, an empty box is passed.
  if (settings_.thumbnails) found.thumbnail = peak_.Thumbnail(region_.value_or(PixelBox{}), event.peakBox);
  events_.push_back(std::move(found));
}

SpanTaker::Progress MotionSearch::SpanProgress() const {
  std::lock_guard guard(lock_);
  // The third field is always false here.
  return {progress_.pictures, progress_.pastEnd, false};
}

MotionSearch::Progress MotionSearch::progress() const {
  std::lock_guard guard(lock_);
  return progress_;
}

std::vector<MotionSearch::Found> MotionSearch::Events() const {
  std::lock_guard guard(lock_);
  return events_;
}

size_t MotionSearch::EventCount() const {
  std::lock_guard guard(lock_);
  return events_.size();
}

std::vector<MotionSearch::Found> MotionSearch::Finish() {
  std::lock_guard guard(lock_);
  // The detector's last open event, if long enough, becomes one more found entry before the list
  // is returned.
  if (const std::optional<MotionEvent> last = detector_.Finish()) CloseLocked(*last);
  return events_;
}

std::vector<MotionSearch::SecondActivity> MotionSearch::Activity() const {
  std::lock_guard guard(lock_);
  return activity_;
}

}  // namespace orvix
