#pragma once
// Smooth (bilinear) stretching of a region of a bottom-up 24-bit frame onto a 32-bit picture
// (0xFFRRGGBB per pixel, top row first). Filter taps are kept between calls and rebuilt only
// when the sizes change, so one stretcher serves a stream of frames cheaply. 8-bit weights; a
// flat colour stays exactly that colour.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvix {

// Columns [xFrom, xTo) and memory rows [rowFrom, rowTo) of the frame; row 0 is the first row in
// memory, the bottom of the picture.
struct FrameRegion {
  int xFrom = 0;
  int xTo = 0;
  int rowFrom = 0;
  int rowTo = 0;
};

struct Bgr24Frame {
  const uint8_t* pixels = nullptr;
  ptrdiff_t pitch = 0;  // bytes from one memory row to the next
};

struct Rgb32Target {
  uint32_t* pixels = nullptr;
  ptrdiff_t stride = 0;  // pixels from one row to the next
  int width = 0;
  int height = 0;
};

class BilinearStretcher {
 public:
  // Reads 4 bytes at each source pixel, so one byte past the region's last pixel of a row must
  // be readable (the display keeps a few spare bytes after its frame buffer).
  void Stretch(const Bgr24Frame& frame, const FrameRegion& region, const Rgb32Target& target);

 private:
  struct Tap {
    int first;   // first source index (byte offset for columns)
    int second;  // second source index
    uint32_t weight;  // 0..255, share of the second
  };
  static void BuildTaps(int sourceCount, int targetCount, int unit, std::vector<Tap>& taps);
  void ScaleRow(const uint8_t* source, uint32_t* out) const;
  const uint32_t* CachedRow(const Bgr24Frame& frame, const FrameRegion& region, int pictureRow);

  int sourceWidth_ = 0, sourceHeight_ = 0, targetWidth_ = 0, targetHeight_ = 0;
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  // Two horizontally stretched source rows, for the vertical blend.
  std::vector<uint32_t> cache_[2];
  int cachedRow_[2] = {-1, -1};
};

}  // namespace orvix
