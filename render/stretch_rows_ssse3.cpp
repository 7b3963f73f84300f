// Built with -mssse3 for this file only and used only where the processor has SSSE3.

#include <tmmintrin.h>

#include "render/stretch_rows.h"

namespace orvix {

void ScaleRowSsse3(const uint8_t* source, const int32_t* offsets, const uint8_t* weights,
                   uint32_t* out, int count) {
  // Per pixel: B0 B1 G0 G1 R0 R1 - - from the 8 bytes B0 G0 R0 B1 G1 R1 . .
  const __m128i pairs = _mm_setr_epi8(0, 3, 1, 4, 2, 5, -1, -1, 8, 11, 9, 12, 10, 13, -1, -1);
  // Every output pixel gets alpha 0xFF. The shuffle leaves each pixel's fourth byte zero, so the
  // OR alone sets it.
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int x = 0;
  for (; x + 4 <= count; x += 4) {
    auto load = [&](int i) {
      // Eight bytes from pixel x+i's offset, holding its two 3-byte source pixels; the shuffle
      // drops the last two bytes.
      return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + offsets[x + i]));
    };
    const __m128i p01 = _mm_shuffle_epi8(_mm_unpacklo_epi64(load(0), load(1)), pairs);
    const __m128i p23 = _mm_shuffle_epi8(_mm_unpacklo_epi64(load(2), load(3)), pairs);
    const __m128i w01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 8 * x));
    const __m128i w23 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 8 * x + 16));
    // Each 16-bit lane becomes first*k + second*w. With k + w at most 64, that is at most 255*64,
    // so the shift by 6 leaves at most 255 and the pack does not clip.
    const __m128i s01 = _mm_srli_epi16(_mm_maddubs_epi16(p01, w01), 6);
    const __m128i s23 = _mm_srli_epi16(_mm_maddubs_epi16(p23, w23), 6);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_or_si128(_mm_packus_epi16(s01, s23), alpha));
  }
  // The last 0 to 3 pixels go through the scalar loop, with every array advanced past the pixels
  // already done.
  ScaleRowScalar(source, offsets + x, weights + 8 * x, out + x, count - x);
}

void BlendRowsSsse3(const uint32_t* upper, const uint32_t* lower, uint32_t weight,
                    uint32_t* out, int count) {
  // The low byte of each lane weights the upper row and the high byte the lower row, matching the
  // interleave below.
  const __m128i w = _mm_set1_epi16(static_cast<short>((64 - weight) | (weight << 8)));
  int x = 0;
  for (; x + 4 <= count; x += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + x));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + x));
    // Interleaving pairs each byte of upper with the same byte of lower. Alpha is blended too, so
    // two 0xFF alphas give (255*64)>>6 = 255.
    const __m128i low = _mm_srli_epi16(_mm_maddubs_epi16(_mm_unpacklo_epi8(a, b), w), 6);
    const __m128i high = _mm_srli_epi16(_mm_maddubs_epi16(_mm_unpackhi_epi8(a, b), w), 6);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
  }
  BlendRowsScalar(upper + x, lower + x, weight, out + x, count - x);
}

}  // namespace orvix
