#pragma once
// The converter's per-pixel fixed-point arithmetic, written out plainly. It is the reference
// the SIMD row kernels must match bit for bit, and it also converts the pixels at the end of a
// row that do not fill a whole SIMD step.

#include <algorithm>
#include <cstdint>

namespace orvix::pixel {

// Fixed-point factors: value * 8 / 65536 gives the real coefficient (1.1689 for luma,
// 1.6019 Cr to red, 0.3928 and 0.8162 subtracted for green, 2.0253 Cb to blue).
inline constexpr int16_t kLumaFactor = 9576;
inline constexpr int16_t kCrToRed = 13123;
inline constexpr int16_t kCbToGreen = -3218;
inline constexpr int16_t kCrToGreen = -6686;
inline constexpr int16_t kCbToBlue = 16591;
inline constexpr int kLumaBlack = 16;
inline constexpr int kChromaZero = 128;

// Upper 16 bits of the signed 32-bit product: floor(a * b / 65536), also for negative products.
constexpr int MulHi(int16_t a, int16_t b) { return (int32_t{a} * int32_t{b}) >> 16; }
constexpr int Sat16(int v) { return std::clamp(v, -32768, 32767); }
constexpr uint8_t Clamp8(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

struct ChromaTerms {
  int red;
  int green;
  int blue;
};

constexpr ChromaTerms ChromaFor(uint8_t cb, uint8_t cr) {
  const auto u8 = static_cast<int16_t>((cb - kChromaZero) * 8);
  const auto v8 = static_cast<int16_t>((cr - kChromaZero) * 8);
  return {MulHi(v8, kCrToRed), Sat16(MulHi(u8, kCbToGreen) + MulHi(v8, kCrToGreen)),
          MulHi(u8, kCbToBlue)};
}

constexpr int LumaTerm(uint8_t y) {
  const int above = y > kLumaBlack ? y - kLumaBlack : 0;  // unsigned saturating subtraction
  return MulHi(static_cast<int16_t>(above * 8), kLumaFactor);
}

// Stores one pixel as blue, green, red.
constexpr void StoreBgr(int yt, const ChromaTerms& c, uint8_t* out) {
  out[0] = Clamp8(Sat16(yt + c.blue));
  out[1] = Clamp8(Sat16(yt + c.green));
  out[2] = Clamp8(Sat16(yt + c.red));
}

// Converts pixels [first, width) of one row; pixel x uses chroma sample x / 2.
inline void ConvertRowTail(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* bgr,
                           int first, int width) {
  for (int x = first; x < width; ++x) {
    StoreBgr(LumaTerm(y[x]), ChromaFor(cb[x / 2], cr[x / 2]), bgr + 3 * x);
  }
}

}  // namespace orvix::pixel
