/*
 * Drives detection picture by picture. Feed checks the picture, lays the grid out again on a size
 * change, decides whether learning starts over, reduces the picture to block means, then either
 * lets the background learn (warm-up) or judges it and measures the moving share and box inside
 * the region, and last hands the result to the event builder. The means, verdicts and region
 * weights are sized together on a size change and reused after.
 */
#include "motion/motion_detector.h"

#include <algorithm>

namespace orvix {
namespace {

// Past this, what the backgrounds know is too old to judge by (a gap in the recording).
constexpr int64_t kRelearnAfterGapMs = 10000;

// A picture failing this is still counted and still passed to the events, but never reduced or
// judged.
bool Usable(const LumaView& luma) {
  return luma.pixels != nullptr && luma.width > 0 && luma.height > 0 && luma.stride >= luma.width;
}

}  // namespace

MotionDetector::MotionDetector(const MotionSettings& settings)
    : settings_(settings),
      threshold_(BlockBackground::ThresholdFor(settings.sensitivity)),
      events_(settings.joinGapMs, settings.minimumEventMs) {}

void MotionDetector::SetRegion(PixelBox region) {
  settings_.region = region;
  // Before the first picture the grid has no blocks and the weights table is empty; Feed weighs
  // the stored region once the size is known.
  if (grid_.blockCount() > 0) grid_.WeighRegion(region, regionWeights_.data());
}

void MotionDetector::RestartLearning(int64_t momentMs) {
  background_.Restart(grid_.blockCount());
  std::fill(moving_.begin(), moving_.end(), uint8_t{0});
  learningSinceMs_ = momentMs;
}

MotionVerdict MotionDetector::Feed(const LumaView& luma, int64_t momentMs) {
  // Taken before the usability check, so an unusable picture still uses up an index.
  const int64_t index = pictureIndex_++;
  MotionVerdict verdict;
  if (!Usable(luma)) return verdict;
  verdict.judged = true;

  if (grid_.Resize(luma.width, luma.height)) {
    const size_t count = static_cast<size_t>(grid_.blockCount());
    means_.resize(count);
    moving_.resize(count);
    regionWeights_.resize(count);
    grid_.WeighRegion(settings_.region, regionWeights_.data());
    // Forgetting the last moment makes the check below restart learning, since the backgrounds
    // belong to the old layout.
    lastMomentMs_.reset();
  }
  // e.g. last moment 5000 and this one 16001: a gap of 11001 is past 10000 and learning restarts;
  // 15000, a gap of exactly 10000, does not.
  const bool relearn = !lastMomentMs_ || momentMs < *lastMomentMs_ || momentMs - *lastMomentMs_ > kRelearnAfterGapMs;
  if (relearn) RestartLearning(momentMs);
  // After a gap the elapsed time is still the gap itself; the background ignores it for its first
  // picture after Restart.
  const int64_t elapsedMs = lastMomentMs_ ? momentMs - *lastMomentMs_ : 0;
  lastMomentMs_ = momentMs;

  grid_.Reduce(luma, means_.data());
  // Counted from the restart's moment, so every restart repeats warmUpMs of learning only.
  if (momentMs - learningSinceMs_ < settings_.warmUpMs) {
    background_.Learn(means_.data(), elapsedMs);
    verdict.learning = true;
  } else {
    background_.Judge(means_.data(), elapsedMs, threshold_, settings_.absorbAfterMs, moving_.data());
    MeasureRegion(verdict);
    // The share must be above 0 as well, so a smallestObjectShare of 0 does not report motion when
    // nothing moves.
    verdict.hasMotion = verdict.movingShare > 0.0 && verdict.movingShare >= settings_.smallestObjectShare;
  }

  // Every picture reaches the events, one without motion included, so a quiet picture can close an
  // event whose last motion was a join gap ago.
  MotionEvents::Step step =
      events_.Add({index, momentMs, verdict.movingShare, verdict.hasMotion, verdict.movingBox});
  verdict.newPeak = step.newPeak;
  verdict.closed = step.closed;
  return verdict;
}

void MotionDetector::MeasureRegion(MotionVerdict& verdict) const {
  const int columns = grid_.columns();
  const int rows = grid_.rows();
  float share = 0.0f;
  int firstColumn = columns, lastColumn = -1, firstRow = rows, lastRow = -1;
  for (int row = 0; row < rows; ++row) {
    const uint8_t* moving = moving_.data() + static_cast<size_t>(row) * columns;
    const float* weights = regionWeights_.data() + static_cast<size_t>(row) * columns;
    for (int column = 0; column < columns; ++column) {
      // Only blocks that both move and touch the region count; lastRow needs no max because rows
      // are scanned in order.
      if (!moving[column] || weights[column] <= 0.0f) continue;
      share += weights[column];
      firstColumn = std::min(firstColumn, column);
      lastColumn = std::max(lastColumn, column);
      firstRow = std::min(firstRow, row);
      lastRow = row;
    }
  }
  // Capped so that rounding in the summed float weights cannot push the share past 1.
  verdict.movingShare = std::min(1.0, static_cast<double>(share));
  if (lastColumn < 0) return;
  const PixelBox blocks = grid_.BlocksBox(firstColumn, firstRow, lastColumn, lastRow);
  const PixelBox region = grid_.ClipToPicture(settings_.region);
  // The blocks' box is cut to the region, so it bounds only moving pixels inside it; counted
  // blocks have positive weight and so overlap the same clipped region, which keeps the result
  // non-empty.
  const int left = std::max(blocks.x, region.x);
  const int top = std::max(blocks.y, region.y);
  const int right = std::min(blocks.x + blocks.width, region.x + region.width);
  const int bottom = std::min(blocks.y + blocks.height, region.y + region.height);
  verdict.movingBox = {left, top, right - left, bottom - top};
}

std::optional<MotionEvent> MotionDetector::Finish() { return events_.Finish(); }

}  // namespace orvix
