#pragma once
// The header that travels with every composed frame: a 40-byte bitmap info header followed by
// one 4-byte colour entry, as the platform's 24-bit device-independent bitmaps carry it. A
// positive height means the rows are stored bottom-up.

#include <cstdint>

namespace orvix {

struct BitmapInfoHeader {
  uint32_t size = 40;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t planes = 1;
  uint16_t bitCount = 0;
  uint32_t compression = 0;  // 0: uncompressed RGB
  uint32_t sizeImage = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t clrUsed = 0;
  uint32_t clrImportant = 0;
};

struct RgbQuad {
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
  uint8_t reserved = 0;
};

struct BitmapInfo {
  BitmapInfoHeader header;
  RgbQuad colors[1];
};

static_assert(sizeof(BitmapInfoHeader) == 40);
static_assert(sizeof(BitmapInfo) == 44);

// A bottom-up 24-bit header for a width x height picture.
inline BitmapInfo MakeBgr24Header(int32_t width, int32_t height) {
  BitmapInfo info{};
  info.header.width = width;
  info.header.height = height;
  info.header.bitCount = 24;
  return info;
}

}  // namespace orvix
