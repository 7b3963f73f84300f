#include <cstring>

#include "render/stretch_rows.h"

namespace orvix {
namespace {

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;  // blue in the low byte on the little-endian hosts we build for
}

// Red and blue are weighted together in one multiplication: each product fits its 16-bit slot.
inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t keep, uint32_t weight) {
  const uint32_t rb = (((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight) >> 6) & 0xFF00FF;
  const uint32_t g = (((a & 0x00FF00) * keep + (b & 0x00FF00) * weight) >> 6) & 0x00FF00;
  return 0xFF000000u | rb | g;
}

}  // namespace

void ScaleRowScalar(const uint8_t* source, const int32_t* offsets, const uint8_t* weights,
                    uint32_t* out, int count) {
  for (int x = 0; x < count; ++x) {
    const uint8_t* p = source + offsets[x];
    out[x] = Blend(Load32(p), Load32(p + 3), weights[8 * x], weights[8 * x + 1]);
  }
}

void BlendRowsScalar(const uint32_t* upper, const uint32_t* lower, uint32_t weight,
                     uint32_t* out, int count) {
  for (int x = 0; x < count; ++x) out[x] = Blend(upper[x], lower[x], 64 - weight, weight);
}

}  // namespace orvix
