// Sixteen pixels per step with 128-bit registers. SSE2 is part of every x86-64 processor, so
// this file needs no extra compiler flags.

#include <emmintrin.h>

#include "render/pixel_arithmetic.h"
#include "render/row_kernels.h"

namespace orvix {
namespace {

// Four BGR0 pixels (one per 32-bit lane) squeezed into 12 bytes at the bottom of the register;
// the top 4 bytes come out zero.
inline __m128i PackFourPixels(__m128i p) {
  const __m128i low24 = _mm_set1_epi64x(0x0000000000FFFFFFLL);
  const __m128i high24 = _mm_set1_epi64x(0x0000FFFFFF000000LL);
  const __m128i q = _mm_or_si128(_mm_and_si128(p, low24), _mm_and_si128(_mm_srli_epi64(p, 8), high24));
  const __m128i lowSix = _mm_set_epi64x(0, 0x0000FFFFFFFFFFFFLL);
  const __m128i highSix = _mm_set_epi64x(0x0000FFFFFFFFFFFFLL, 0);
  return _mm_or_si128(_mm_and_si128(q, lowSix), _mm_srli_si128(_mm_and_si128(q, highSix), 2));
}

// Interleaves 16 blue, green and red bytes into 48 bytes of packed pixels.
inline void StoreBgr48(__m128i b, __m128i g, __m128i r, uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i bgLow = _mm_unpacklo_epi8(b, g);
  const __m128i bgHigh = _mm_unpackhi_epi8(b, g);
  const __m128i rLow = _mm_unpacklo_epi8(r, zero);
  const __m128i rHigh = _mm_unpackhi_epi8(r, zero);
  const __m128i c0 = PackFourPixels(_mm_unpacklo_epi16(bgLow, rLow));
  const __m128i c1 = PackFourPixels(_mm_unpackhi_epi16(bgLow, rLow));
  const __m128i c2 = PackFourPixels(_mm_unpacklo_epi16(bgHigh, rHigh));
  const __m128i c3 = PackFourPixels(_mm_unpackhi_epi16(bgHigh, rHigh));
  auto* dst = reinterpret_cast<__m128i*>(out);
  _mm_storeu_si128(dst + 0, _mm_or_si128(c0, _mm_slli_si128(c1, 12)));
  _mm_storeu_si128(dst + 1, _mm_or_si128(_mm_srli_si128(c1, 4), _mm_slli_si128(c2, 8)));
  _mm_storeu_si128(dst + 2, _mm_or_si128(_mm_srli_si128(c2, 8), _mm_slli_si128(c3, 4)));
}

// Eight chroma samples, centred on zero and scaled by 8 for the high-half products.
inline __m128i LoadChroma8(const uint8_t* p) {
  const __m128i s = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                      _mm_setzero_si128());
  return _mm_slli_epi16(_mm_sub_epi16(s, _mm_set1_epi16(pixel::kChromaZero)), 3);
}

// Chroma terms of one colour for 16 pixels: pixels 2m and 2m+1 share sample m.
struct DoubledTerms {
  __m128i low;   // pixels 0..7
  __m128i high;  // pixels 8..15
};

inline DoubledTerms Doubled(__m128i c) {
  return {_mm_unpacklo_epi16(c, c), _mm_unpackhi_epi16(c, c)};
}

inline void ConvertStep(const uint8_t* y, const DoubledTerms& b, const DoubledTerms& g,
                        const DoubledTerms& r, uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i luma = _mm_set1_epi16(pixel::kLumaFactor);
  const __m128i yb = _mm_subs_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y)),
                                   _mm_set1_epi8(pixel::kLumaBlack));
  const __m128i ytLow = _mm_mulhi_epi16(_mm_slli_epi16(_mm_unpacklo_epi8(yb, zero), 3), luma);
  const __m128i ytHigh = _mm_mulhi_epi16(_mm_slli_epi16(_mm_unpackhi_epi8(yb, zero), 3), luma);
  auto channel = [&](const DoubledTerms& c) {
    return _mm_packus_epi16(_mm_adds_epi16(ytLow, c.low), _mm_adds_epi16(ytHigh, c.high));
  };
  StoreBgr48(channel(b), channel(g), channel(r), out);
}

}  // namespace

void ConvertRowsSse2(ORVIX_ROW_KERNEL_ARGS) {
  const __m128i crRed = _mm_set1_epi16(pixel::kCrToRed);
  const __m128i cbGreen = _mm_set1_epi16(pixel::kCbToGreen);
  const __m128i crGreen = _mm_set1_epi16(pixel::kCrToGreen);
  const __m128i cbBlue = _mm_set1_epi16(pixel::kCbToBlue);
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    const __m128i u = LoadChroma8(cb + x / 2);
    const __m128i v = LoadChroma8(cr + x / 2);
    const DoubledTerms rc = Doubled(_mm_mulhi_epi16(v, crRed));
    const DoubledTerms gc =
        Doubled(_mm_adds_epi16(_mm_mulhi_epi16(u, cbGreen), _mm_mulhi_epi16(v, crGreen)));
    const DoubledTerms bc = Doubled(_mm_mulhi_epi16(u, cbBlue));
    ConvertStep(y0 + x, bc, gc, rc, bgr0 + 3 * x);
    if (y1 != nullptr) ConvertStep(y1 + x, bc, gc, rc, bgr1 + 3 * x);
  }
  pixel::ConvertRowTail(y0, cb, cr, bgr0, x, width);
  if (y1 != nullptr) pixel::ConvertRowTail(y1, cb, cr, bgr1, x, width);
}

}  // namespace orvix
