#include "render/bilinear_stretch.h"

#include <algorithm>
#include <cstring>

namespace orvix {
namespace {

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;  // blue in the low byte on the little-endian hosts we build for
}

// Blends two 0x..RRGGBB words channel by channel; weight is the share of b out of 256. Red and
// blue are weighted together in one multiplication: each product fits in its 16-bit slot.
inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  const uint32_t rb = (((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight) >> 8) & 0xFF00FF;
  const uint32_t g = (((a & 0x00FF00) * keep + (b & 0x00FF00) * weight) >> 8) & 0x00FF00;
  return 0xFF000000u | rb | g;
}

}  // namespace

// Centres are aligned: target index d samples source position (d + 0.5) * s / t - 0.5, clamped
// to the edges.
void BilinearStretcher::BuildTaps(int sourceCount, int targetCount, int unit,
                                  std::vector<Tap>& taps) {
  taps.resize(static_cast<size_t>(targetCount));
  for (int d = 0; d < targetCount; ++d) {
    const int64_t pos = ((int64_t{2} * d + 1) * sourceCount - targetCount) * 256 /
                        (int64_t{2} * targetCount);
    int first = static_cast<int>(std::max<int64_t>(pos, 0) >> 8);
    uint32_t weight = pos <= 0 ? 0 : static_cast<uint32_t>(pos & 255);
    if (first >= sourceCount - 1) {
      first = sourceCount - 1;
      weight = 0;
    }
    const int second = weight == 0 ? first : first + 1;
    taps[static_cast<size_t>(d)] = {first * unit, second * unit, weight};
  }
}

void BilinearStretcher::ScaleRow(const uint8_t* source, uint32_t* out) const {
  const Tap* tap = columns_.data();
  for (int x = 0; x < targetWidth_; ++x, ++tap) {
    out[x] = Blend(Load32(source + tap->first), Load32(source + tap->second), tap->weight);
  }
}

const uint32_t* BilinearStretcher::CachedRow(const Bgr24Frame& frame, const FrameRegion& region,
                                             int pictureRow) {
  for (int i = 0; i < 2; ++i) {
    if (cachedRow_[i] == pictureRow) return cache_[i].data();
  }
  // Rows are asked for top to bottom, so the lower-numbered cached row is the stale one.
  const int slot = cachedRow_[0] < cachedRow_[1] ? 0 : 1;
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
  if (sourceWidth != sourceWidth_ || targetWidth_ != target.width) {
    BuildTaps(sourceWidth, target.width, 3, columns_);
  }
  if (sourceHeight != sourceHeight_ || targetHeight_ != target.height) {
    BuildTaps(sourceHeight, target.height, 1, rows_);
  }
  sourceWidth_ = sourceWidth;
  sourceHeight_ = sourceHeight;
  targetWidth_ = target.width;
  targetHeight_ = target.height;
  for (auto& row : cache_) row.resize(static_cast<size_t>(target.width));
  cachedRow_[0] = cachedRow_[1] = -1;

  for (int y = 0; y < target.height; ++y) {
    const Tap& tap = rows_[static_cast<size_t>(y)];
    uint32_t* out = target.pixels + y * target.stride;
    if (tap.weight == 0) {
      // Picture row `first` counts from the top; memory rows count from the bottom.
      ScaleRow(frame.pixels + (region.rowTo - 1 - tap.first) * frame.pitch +
                   ptrdiff_t{3} * region.xFrom,
               out);
      continue;
    }
    const uint32_t* upper = CachedRow(frame, region, tap.first);
    const uint32_t* lower = CachedRow(frame, region, tap.second);
    for (int x = 0; x < target.width; ++x) out[x] = Blend(upper[x], lower[x], tap.weight);
  }
}

}  // namespace orvix
