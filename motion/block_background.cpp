#include "motion/block_background.h"

#include <algorithm>
#include <cstddef>
#include <cmath>

namespace orvix {
namespace {

// How fast each thing is learned, as the time it takes to move about two thirds of the way to
// a new value.
constexpr double kBackgroundStillMs = 1000.0;
constexpr double kBackgroundMovingMs = 20000.0;
constexpr double kNoiseStillMs = 4000.0;
// A moving block learns its noise level from its changes: a jump (a change bigger than its
// threshold from one picture to the next while it was already moving) always teaches it, a
// new start of moving only once the block has changed again and again (it flickers). An object
// that arrives and stays changes once, on arrival, which teaches nothing; a clock's digit
// jumps every second, a blinking marker starts moving every other second. Counted per change,
// not per time, because a spot flickers at its own pace whatever the picture rate.
constexpr float kNoisePerChange = 0.15f;
// The changes a block has made, each fading over this time; from kFlickerChanges on it is
// taken to flicker, and it keeps its raised noise level while still (a marker that is off
// most of the time) instead of forgetting it within seconds.
constexpr double kFlickerMemoryMs = 30000.0;
constexpr float kFlickerChanges = 3.0f;
constexpr double kFlickerNoiseStillMs = 30000.0;

float RateOver(int64_t elapsedMs, double timeConstantMs) {
  return static_cast<float>(1.0 - std::exp(-static_cast<double>(elapsedMs) / timeConstantMs));
}

}  // namespace

BlockBackground::Threshold BlockBackground::ThresholdFor(int sensitivity) {
  const float steps = static_cast<float>(10 - std::clamp(sensitivity, 1, 10));  // 0 (most) .. 9
  return {1.5f + 0.5f * steps, std::pow(1.3f, steps)};
}

void BlockBackground::Restart(int blockCount) {
  const size_t count = static_cast<size_t>(blockCount);
  background_.assign(count, 0.0f);
  noise_.assign(count, 0.0f);
  movingMs_.assign(count, 0.0f);
  changes_.assign(count, 0.0f);
  previousDeviations_.assign(count, 0.0f);
  deviations_.assign(count, 0.0f);
  scratch_.assign(count, 0.0f);
  learned_ = 0;
  lightOffset_ = 0.0f;
}

BlockBackground::Rates BlockBackground::RatesFor(int64_t elapsedMs) {
  elapsedMs = std::max<int64_t>(elapsedMs, 1);
  return {RateOver(elapsedMs, kBackgroundStillMs), RateOver(elapsedMs, kBackgroundMovingMs),
          RateOver(elapsedMs, kNoiseStillMs), RateOver(elapsedMs, kFlickerNoiseStillMs),
          1.0f - RateOver(elapsedMs, kFlickerMemoryMs)};
}

bool BlockBackground::Deviate(const float* means) {
  const size_t count = background_.size();
  if (learned_++ == 0) {
    std::copy(means, means + count, background_.begin());
    return false;
  }
  for (size_t i = 0; i < count; ++i) scratch_[i] = means[i] - background_[i];
  const auto middle = scratch_.begin() + static_cast<std::ptrdiff_t>(count / 2);
  std::nth_element(scratch_.begin(), middle, scratch_.end());
  const float offset = count > 0 ? *middle : 0.0f;
  lightOffset_ = offset;
  for (size_t i = 0; i < count; ++i) {
    background_[i] += offset;
    previousDeviations_[i] = deviations_[i];
    deviations_[i] = means[i] - background_[i];
  }
  return true;
}

void BlockBackground::Learn(const float* means, int64_t elapsedMs) {
  if (!Deviate(means)) return;
  // Early on an average of everything seen so far, then the still rates.
  const Rates rates = RatesFor(elapsedMs);
  const float average = 1.0f / static_cast<float>(learned_);
  const float backgroundRate = std::max(average, rates.backgroundStill);
  const float noiseRate = std::max(average, rates.noiseStill);
  const size_t count = background_.size();
  for (size_t i = 0; i < count; ++i) {
    const float deviation = deviations_[i];
    background_[i] += backgroundRate * deviation;
    noise_[i] += noiseRate * (std::fabs(deviation) - noise_[i]);
  }
}

void BlockBackground::Judge(const float* means, int64_t elapsedMs, Threshold threshold, int64_t absorbAfterMs,
                            uint8_t* moving) {
  const size_t count = background_.size();
  if (!Deviate(means)) {
    std::fill(moving, moving + count, uint8_t{0});
    return;
  }
  const Rates rates = RatesFor(elapsedMs);
  const float elapsed = static_cast<float>(std::max<int64_t>(elapsedMs, 0));
  const float absorbAfter = static_cast<float>(absorbAfterMs);
  for (size_t i = 0; i < count; ++i) {
    const float deviation = deviations_[i];
    const float size = std::fabs(deviation);
    const float limit = threshold.factor * noise_[i] + threshold.floor;
    const bool moves = size > limit;
    const bool wasMoving = moving[i] != 0;
    const bool jumped = moves && wasMoving && std::fabs(deviation - previousDeviations_[i]) > limit;
    const bool started = moves && !wasMoving;
    const float changes = changes_[i] * rates.changesKept + (jumped || started ? 1.0f : 0.0f);
    const bool flickers = changes >= kFlickerChanges;
    changes_[i] = changes;
    moving[i] = moves ? 1 : 0;
    const float movedFor = moves ? movingMs_[i] + elapsed : 0.0f;
    const bool absorb = movedFor >= absorbAfter;
    const float backgroundRate = absorb ? 1.0f : (moves ? rates.backgroundMoving : rates.backgroundStill);
    background_[i] += backgroundRate * deviation;
    const bool learnsChange = jumped || (started && flickers);
    const float stillRate = flickers ? rates.noiseFlickerStill : rates.noiseStill;
    const float noiseRate = moves ? (learnsChange ? kNoisePerChange : 0.0f) : stillRate;
    noise_[i] += noiseRate * (size - noise_[i]);
    movingMs_[i] = absorb ? 0.0f : movedFor;
  }
}

}  // namespace orvix
