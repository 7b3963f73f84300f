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
// A block's mean changes when something appears in it, leaves it or changes inside it: a jump
// from one picture to the next of more than twice the floor (sensor noise never does that)
// counts, whatever the verdict. The changes fade over kFlickerMemoryMs. A block with
// kFlickerChanges or more flickers: a clock's digit, a marker blinking every second or two,
// but not a path that people cross every few seconds (two changes a pass). From half as many
// on, a block keeps a raised noise level while still instead of forgetting it within seconds,
// so what it learned lasts from one blink to the next. Counted per change, not per picture,
// because a spot flickers at its own pace whatever the picture rate.
constexpr double kFlickerMemoryMs = 30000.0;
constexpr float kFlickerChanges = 12.0f;
constexpr float kFlickerKeptChanges = kFlickerChanges / 2;
constexpr double kFlickerNoiseStillMs = 30000.0;
// What a moving block's noise level learns per change: from a jump beyond its own threshold
// while it was already moving (a digit turning into the next), and, once it flickers, from
// starting to move again. An object that arrives and stays changes once and teaches nothing.
constexpr float kNoisePerChange = 0.15f;
// How long a block that differs from its background but holds still is still told as moving,
// and the noise level (luma steps) below which a block is as still as a drawing.
constexpr float kSettleMs = 400.0f;
constexpr float kDrawnNoise = 0.35f;

float RateOver(int64_t elapsedMs, double timeConstantMs) {
  return static_cast<float>(1.0 - std::exp(-static_cast<double>(elapsedMs) / timeConstantMs));
}

}  // namespace

BlockBackground::Threshold BlockBackground::ThresholdFor(int sensitivity) {
  const float steps = static_cast<float>(10 - std::clamp(sensitivity, 1, 10));  // 0 (most) .. 9
  // Even at 10 a block must stand out by about five times the spread of its own mean over
  // sensor noise, or noise alone would fill the smallest object's share now and then.
  return {2.5f + 0.4f * steps, 1.5f * std::pow(1.25f, steps)};
}

void BlockBackground::Restart(int blockCount) {
  const size_t count = static_cast<size_t>(blockCount);
  background_.assign(count, 0.0f);
  noise_.assign(count, 0.0f);
  movingMs_.assign(count, 0.0f);
  moves_.assign(count, 0);
  steadyMs_.assign(count, 0.0f);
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
  const float changeFloor = 2.0f * threshold.floor;
  std::fill(moving, moving + count, uint8_t{0});
  for (size_t i = 0; i < count; ++i) {
    const float deviation = deviations_[i];
    const float size = std::fabs(deviation);
    const float limit = threshold.factor * noise_[i] + threshold.floor;
    const bool moves = size > limit;
    const bool wasMoving = moves_[i] != 0;
    const float change = std::fabs(deviation - previousDeviations_[i]);
    const float steadyFor = change > threshold.floor ? 0.0f : steadyMs_[i] + elapsed;
    steadyMs_[i] = steadyFor;
    const float changes = changes_[i] * rates.changesKept + (change > changeFloor ? 1.0f : 0.0f);
    changes_[i] = changes;
    const bool jumped = moves && wasMoving && change > limit;
    const bool started = moves && !wasMoving && change > changeFloor;
    moves_[i] = moves ? 1 : 0;
    const float settle = noise_[i] < kDrawnNoise ? 0.0f : kSettleMs;
    moving[i] = moves && steadyFor <= settle ? 1 : 0;
    const float movedFor = moves ? movingMs_[i] + elapsed : 0.0f;
    const bool absorb = movedFor >= absorbAfter;
    const float backgroundRate = absorb ? 1.0f : (moves ? rates.backgroundMoving : rates.backgroundStill);
    background_[i] += backgroundRate * deviation;
    const bool learnsChange = jumped || (started && changes >= kFlickerChanges);
    const float stillRate = changes >= kFlickerKeptChanges ? rates.noiseFlickerStill : rates.noiseStill;
    const float noiseRate = moves ? (learnsChange ? kNoisePerChange : 0.0f) : stillRate;
    noise_[i] += noiseRate * (size - noise_[i]);
    movingMs_[i] = absorb ? 0.0f : movedFor;
  }
}

}  // namespace orvix
