/*
 * Stretches a region of a bottom-up BGR24 frame onto a top-down 32-bit target in two passes. Each
 * source row is stretched horizontally with per-column byte offsets and 6-bit weights, then target
 * rows blend two stretched rows as their RowTap says. The tap tables are rebuilt only when a
 * source or target size changes. A two-slot cache holds the last two stretched rows, so a source
 * row shared by successive target rows is stretched once.
 */
#include "render/bilinear_stretch.h"

#include <algorithm>

#include "render/stretch_rows.h"

namespace orvix {
namespace {

constexpr int kWeightOne = 64;

struct Sample {
  int first;
  uint32_t weight;  // share of first + 1, 0..64
};

// Centres are aligned: target index d samples source position (d + 0.5) * s / t - 0.5, clamped
// to the edges; the pair (first, first + 1) always lies inside when there are two samples.
Sample SampleAt(int d, int sourceCount, int targetCount) {
  // This is the position in 1/64ths of a sample. With source 4 and target 8, d = 3 gives (7*4 -
  // 8)*64/16 = 80, so first is 1 and weight is 16 (position 1.25). For d = 0 the result is -16,
  // which clamps to {0, 0}.
  const int64_t pos = ((int64_t{2} * d + 1) * sourceCount - targetCount) * kWeightOne /
                      (int64_t{2} * targetCount);
  // A single source row or column leaves nothing to blend with.
  if (pos <= 0 || sourceCount < 2) return {0, 0};
  int first = static_cast<int>(pos / kWeightOne);
  uint32_t weight = static_cast<uint32_t>(pos % kWeightOne);
  // Past the last pair, the last pair is used with all weight on its second sample, so first + 1
  // stays inside. With source 4 and target 8, d = 7 gives pos 208 and first 3, which becomes {2,
  // 64}.
  if (first >= sourceCount - 1) {
    first = sourceCount - 2;
    weight = kWeightOne;
  }
  return {first, weight};
}

bool HasSsse3() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return has;
#else
  return false;
#endif
}

}  // namespace

BilinearStretcher::BilinearStretcher(bool allowSimd) : simd_(allowSimd && HasSsse3()) {}

void BilinearStretcher::BuildColumns(int sourceWidth, int targetWidth) {
  columnOffsets_.resize(static_cast<size_t>(targetWidth));
  // Eight weights per column hold (64 - w, w) for each of the three colour bytes; the last two
  // stay 0 from the assign.
  columnWeights_.assign(static_cast<size_t>(targetWidth) * 8, 0);
  for (int d = 0; d < targetWidth; ++d) {
    const Sample s = SampleAt(d, sourceWidth, targetWidth);
    // This is a byte offset: each BGR pixel is 3 bytes.
    columnOffsets_[static_cast<size_t>(d)] = 3 * s.first;
    uint8_t* w = &columnWeights_[static_cast<size_t>(d) * 8];
    for (int c = 0; c < 3; ++c) {
      w[2 * c] = static_cast<uint8_t>(kWeightOne - s.weight);
      w[2 * c + 1] = static_cast<uint8_t>(s.weight);
    }
  }
}

void BilinearStretcher::BuildRows(int sourceHeight, int targetHeight) {
  rows_.resize(static_cast<size_t>(targetHeight));
  for (int d = 0; d < targetHeight; ++d) {
    const Sample s = SampleAt(d, sourceHeight, targetHeight);
    RowTap& tap = rows_[static_cast<size_t>(d)];
    // A weight of 0 puts everything on the first row and 64 on the second. A stored weight of 0
    // then marks a tap that reads a single row.
    if (s.weight == 0 || s.weight == kWeightOne) {  // one source row suffices
      tap = {s.first + (s.weight == 0 ? 0 : 1), 0, 0};
    } else {
      tap = {s.first, s.first + 1, s.weight};
    }
  }
}

void BilinearStretcher::ScaleRow(const uint8_t* source, uint32_t* out) const {
#if defined(__x86_64__) || defined(__i386__)
  if (simd_) {
    ScaleRowSsse3(source, columnOffsets_.data(), columnWeights_.data(), out, targetWidth_);
    return;
  }
#endif
  ScaleRowScalar(source, columnOffsets_.data(), columnWeights_.data(), out, targetWidth_);
}

const uint32_t* BilinearStretcher::CachedRow(const Bgr24Frame& frame, const FrameRegion& region,
                                             int pictureRow) {
  for (int i = 0; i < 2; ++i) {
    if (cachedRow_[i] == pictureRow) return cache_[i].data();
  }
  // Rows are asked for top to bottom, so the lower-numbered cached row is the stale one.
  const int slot = cachedRow_[0] < cachedRow_[1] ? 0 : 1;
  // Picture rows count from the top; memory rows count from the bottom.
  const uint8_t* source = frame.pixels + (region.rowTo - 1 - pictureRow) * frame.pitch +
                          ptrdiff_t{3} * region.xFrom;
  ScaleRow(source, cache_[slot].data());
  cachedRow_[slot] = pictureRow;
  return cache_[slot].data();
}

void BilinearStretcher::Stretch(const Bgr24Frame& frame, const FrameRegion& region,
                                const Rgb32Target& target) {
  const int sourceWidth = region.xTo - region.xFrom;
  const int sourceHeight = region.rowTo - region.rowFrom;
  if (sourceWidth <= 0 || sourceHeight <= 0 || target.width <= 0 || target.height <= 0) return;
  // The taps are rebuilt before the stored sizes are updated below, so the comparison sees the
  // previous call's sizes.
  if (sourceWidth != sourceWidth_ || targetWidth_ != target.width) {
    BuildColumns(sourceWidth, target.width);
  }
  if (sourceHeight != sourceHeight_ || targetHeight_ != target.height) {
    BuildRows(sourceHeight, target.height);
  }
  sourceWidth_ = sourceWidth;
  sourceHeight_ = sourceHeight;
  targetWidth_ = target.width;
  targetHeight_ = target.height;
  for (auto& row : cache_) row.resize(static_cast<size_t>(target.width));
  // The cache is cleared on every call because the frame's pixels may differ even when the sizes
  // are unchanged.
  cachedRow_[0] = cachedRow_[1] = -1;

  for (int y = 0; y < target.height; ++y) {
    const RowTap& tap = rows_[static_cast<size_t>(y)];
    uint32_t* out = target.pixels + y * target.stride;
    // A single-row tap is stretched straight into the target row and bypasses the cache.
    if (tap.weight == 0) {
      ScaleRow(frame.pixels + (region.rowTo - 1 - tap.first) * frame.pitch +
                   ptrdiff_t{3} * region.xFrom,
               out);
      continue;
    }
    const uint32_t* upper = CachedRow(frame, region, tap.first);
    const uint32_t* lower = CachedRow(frame, region, tap.second);
#if defined(__x86_64__) || defined(__i386__)
    if (simd_) {
      BlendRowsSsse3(upper, lower, tap.weight, out, target.width);
      continue;
    }
#endif
    BlendRowsScalar(upper, lower, tap.weight, out, target.width);
  }
}

}  // namespace orvix
