// Thirty-two pixels per step with 256-bit registers. Built with -mavx2 for this file only and
// called only after the processor has been found to support AVX2.

#include <immintrin.h>

#include <array>

#include "render/pixel_arithmetic.h"
#include "render/row_kernels.h"

namespace orvix {
namespace {

// Packing 16 pixels (one 128-bit lane) of blue, green and red bytes into three 16-byte chunks
// of packed pixels. Every colour's 16 bytes land on 16 different positions across the chunks,
// and those positions never collide within a chunk, so one byte shuffle per colour places all
// of its bytes at once and each chunk is then picked out of the three with byte masks.
using ByteTable = std::array<int8_t, 32>;

// Chunk k holds output bytes 16k .. 16k+15; byte 16k+p is colour (k + p) % 3 of pixel (16k+p)/3.
constexpr ByteTable MakeShuffle(int colour) {
  ByteTable t{};
  for (int lane = 0; lane < 2; ++lane) {
    for (int p = 0; p < 16; ++p) {
      const int k = ((colour - p) % 3 + 3) % 3;
      t[lane * 16 + p] = static_cast<int8_t>((16 * k + p) / 3);
    }
  }
  return t;
}

constexpr ByteTable MakeSelect(int chunk, int colour) {
  ByteTable t{};
  for (int lane = 0; lane < 2; ++lane) {
    for (int p = 0; p < 16; ++p) t[lane * 16 + p] = (chunk + p) % 3 == colour ? -1 : 0;
  }
  return t;
}

alignas(32) constexpr std::array<ByteTable, 3> kShuffles = {MakeShuffle(0), MakeShuffle(1),
                                                            MakeShuffle(2)};
alignas(32) constexpr std::array<ByteTable, 9> kSelects = {
    MakeSelect(0, 0), MakeSelect(0, 1), MakeSelect(0, 2), MakeSelect(1, 0), MakeSelect(1, 1),
    MakeSelect(1, 2), MakeSelect(2, 0), MakeSelect(2, 1), MakeSelect(2, 2)};

inline __m256i Table(const ByteTable& t) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(t.data()));
}

// Blue, green and red bytes of 32 pixels in order (lane 0: pixels 0..15, lane 1: 16..31)
// written as 96 bytes of packed pixels.
inline void StoreBgr96(__m256i b, __m256i g, __m256i r, uint8_t* out) {
  const __m256i placed[3] = {_mm256_shuffle_epi8(b, Table(kShuffles[0])),
                             _mm256_shuffle_epi8(g, Table(kShuffles[1])),
                             _mm256_shuffle_epi8(r, Table(kShuffles[2]))};
  __m256i chunk[3];
  for (int k = 0; k < 3; ++k) {
    chunk[k] = _mm256_or_si256(
        _mm256_or_si256(_mm256_and_si256(placed[0], Table(kSelects[3 * k])),
                        _mm256_and_si256(placed[1], Table(kSelects[3 * k + 1]))),
        _mm256_and_si256(placed[2], Table(kSelects[3 * k + 2])));
  }
  auto* dst = reinterpret_cast<__m256i*>(out);
  _mm256_storeu_si256(dst + 0, _mm256_permute2x128_si256(chunk[0], chunk[1], 0x20));
  _mm256_storeu_si256(dst + 1, _mm256_permute2x128_si256(chunk[2], chunk[0], 0x30));
  _mm256_storeu_si256(dst + 2, _mm256_permute2x128_si256(chunk[1], chunk[2], 0x31));
}

inline __m256i LoadChroma16(const uint8_t* p) {
  const __m256i s = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  return _mm256_slli_epi16(_mm256_sub_epi16(s, _mm256_set1_epi16(pixel::kChromaZero)), 3);
}

// Unpacking works within 128-bit lanes. Luma widened with unpacklo/hi holds pixels
// [0..7 | 16..23] and [8..15 | 24..31]; chroma samples in order, doubled with unpacklo/hi,
// line up with exactly those pixels, and packing the two halves back gives lane 0 = pixels
// 0..15 and lane 1 = pixels 16..31 with no lane crossing at all.
struct DoubledTerms {
  __m256i low;
  __m256i high;
};

inline DoubledTerms Doubled(__m256i c) {
  return {_mm256_unpacklo_epi16(c, c), _mm256_unpackhi_epi16(c, c)};
}

inline void ConvertStep(const uint8_t* y, const DoubledTerms& b, const DoubledTerms& g,
                        const DoubledTerms& r, uint8_t* out) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i luma = _mm256_set1_epi16(pixel::kLumaFactor);
  const __m256i yb = _mm256_subs_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(y)),
                                      _mm256_set1_epi8(pixel::kLumaBlack));
  const __m256i ytLow =
      _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_unpacklo_epi8(yb, zero), 3), luma);
  const __m256i ytHigh =
      _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_unpackhi_epi8(yb, zero), 3), luma);
  auto channel = [&](const DoubledTerms& c) {
    return _mm256_packus_epi16(_mm256_adds_epi16(ytLow, c.low), _mm256_adds_epi16(ytHigh, c.high));
  };
  StoreBgr96(channel(b), channel(g), channel(r), out);
}

}  // namespace

void ConvertRowsAvx2(ORVIX_ROW_KERNEL_ARGS) {
  const __m256i crRed = _mm256_set1_epi16(pixel::kCrToRed);
  const __m256i cbGreen = _mm256_set1_epi16(pixel::kCbToGreen);
  const __m256i crGreen = _mm256_set1_epi16(pixel::kCrToGreen);
  const __m256i cbBlue = _mm256_set1_epi16(pixel::kCbToBlue);
  int x = 0;
  for (; x + 32 <= width; x += 32) {
    const __m256i u = LoadChroma16(cb + x / 2);
    const __m256i v = LoadChroma16(cr + x / 2);
    const DoubledTerms rc = Doubled(_mm256_mulhi_epi16(v, crRed));
    const DoubledTerms gc = Doubled(
        _mm256_adds_epi16(_mm256_mulhi_epi16(u, cbGreen), _mm256_mulhi_epi16(v, crGreen)));
    const DoubledTerms bc = Doubled(_mm256_mulhi_epi16(u, cbBlue));
    ConvertStep(y0 + x, bc, gc, rc, bgr0 + 3 * x);
    if (y1 != nullptr) ConvertStep(y1 + x, bc, gc, rc, bgr1 + 3 * x);
  }
  pixel::ConvertRowTail(y0, cb, cr, bgr0, x, width);
  if (y1 != nullptr) pixel::ConvertRowTail(y1, cb, cr, bgr1, x, width);
}

}  // namespace orvix
