#pragma once
// Smooth (bilinear) stretching of a region of a bottom-up 24-bit frame onto a 32-bit picture
// (0xFFRRGGBB per pixel, top row first). Filter taps are kept between calls and rebuilt only
// when the sizes change, so one stretcher serves a stream of frames cheaply. 6-bit weights; a
// flat colour stays exactly that colour. The SSSE3 loops are used where the processor has them
// and give the same pixels as the scalar ones.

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
  // Up to 8 bytes are read from each source pixel's start, so 5 bytes past the region's last
  // pixel must be readable (the display keeps spare bytes after its frame buffer).
  static constexpr int kReadPastEnd = 5;

  explicit BilinearStretcher(bool allowSimd = true);
  void Stretch(const Bgr24Frame& frame, const FrameRegion& region, const Rgb32Target& target);

 private:
  struct RowTap {
    int first;   // picture row, counted from the top
    int second;
    uint32_t weight;  // 0..64, share of the second
  };
  void BuildColumns(int sourceWidth, int targetWidth);
  void BuildRows(int sourceHeight, int targetHeight);
  void ScaleRow(const uint8_t* source, uint32_t* out) const;
  const uint32_t* CachedRow(const Bgr24Frame& frame, const FrameRegion& region, int pictureRow);

  bool simd_ = false;
  int sourceWidth_ = 0, sourceHeight_ = 0, targetWidth_ = 0, targetHeight_ = 0;
  std::vector<int32_t> columnOffsets_;
  std::vector<uint8_t> columnWeights_;  // 8 per column: k w k w k w 0 0
  std::vector<RowTap> rows_;
  // Two horizontally stretched source rows, for the vertical blend.
  std::vector<uint32_t> cache_[2];
  int cachedRow_[2] = {-1, -1};
};

}  // namespace orvix
