/*
 * Checks the bilinear stretcher on frames placed so that only the bytes it may read past the last
 * pixel are still accessible. Each case stretches a region of a random frame with the SIMD and the
 * scalar loops, which must agree. A flat frame checks exact colour and that memory's last row
 * reaches the target's top.
 */
#include "render/bilinear_stretch.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/render/guarded_memory.h"

namespace orvix {
namespace {

struct StretchCase {
  int frameWidth, frameHeight;
  FrameRegion region;
  int targetWidth, targetHeight;
};

// Regions are {xFrom, xTo, rowFrom, rowTo}. The last case reads column 8 of row 1 in a 9x2 frame,
// the final pixel in memory.
constexpr StretchCase kCases[] = {
    {704, 480, {0, 704, 0, 480}, 640, 480},    // layout 2
    {704, 480, {352, 700, 240, 480}, 640, 480},  // layout 1, channel 1
    {720, 576, {4, 360, 0, 288}, 640, 480},
    {1920, 1080, {0, 1920, 0, 1080}, 640, 480},
    {37, 13, {0, 37, 0, 13}, 101, 55},
    {1, 1, {0, 1, 0, 1}, 7, 5},
    {9, 2, {8, 9, 1, 2}, 3, 3},  // the frame's very last pixel alone
};

// The frame ends where only the bytes the stretcher may read past it are still accessible.
struct GuardedFrame {
  GuardedFrame(int w, int h, uint32_t seed)
      : memory(static_cast<size_t>(3 * w * h) + BilinearStretcher::kReadPastEnd), width(w) {
    std::mt19937 rng(seed);
    for (size_t i = 0; i < memory.size(); ++i) memory.data()[i] = static_cast<uint8_t>(rng());
  }
  Bgr24Frame frame() { return {memory.data(), 3 * width}; }
  test::GuardedMemory memory;
  int width;
};

std::vector<uint32_t> StretchWith(bool simd, GuardedFrame& f, const StretchCase& c) {
  std::vector<uint32_t> out(static_cast<size_t>(c.targetWidth * c.targetHeight));
  BilinearStretcher stretcher(simd);
  stretcher.Stretch(f.frame(), c.region, {out.data(), c.targetWidth, c.targetWidth, c.targetHeight});
  return out;
}

TEST(BilinearStretchTest, SimdAndScalarLoopsGiveTheSamePixels) {
  uint32_t seed = 3;
  for (const StretchCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.frameWidth << "x" << c.frameHeight << " to "
                                    << c.targetWidth << "x" << c.targetHeight);
    GuardedFrame f(c.frameWidth, c.frameHeight, seed++);
    // Both loops read the same frame.
    EXPECT_EQ(StretchWith(true, f, c), StretchWith(false, f, c));
  }
}

TEST(BilinearStretchTest, FlatColourStaysExactAndTopRowLandsOnTop) {
  for (bool simd : {false, true}) {
    GuardedFrame f(704, 480, 0);
    uint8_t* p = f.memory.data();
    for (int i = 0; i < 704 * 480; ++i) {
      const bool topRow = i >= 704 * 479;  // the last row in memory is the picture's top
      p[3 * i] = 10;
      p[3 * i + 1] = topRow ? 250 : 20;
      p[3 * i + 2] = 30;
    }
    const std::vector<uint32_t> out = StretchWith(simd, f, {704, 480, {0, 704, 0, 480}, 640, 240});
    // Flat blue 10, green 20, red 30 reads back as 0xFF1E140A, with 0x1E = 30 and 0x0A = 10.
    EXPECT_EQ(out[640 * 120 + 320], 0xFF1E140Au);  // 0xAARRGGBB
    // out[320] is target row 0.
    EXPECT_GT((out[320] >> 8) & 0xFF, 100u);       // green from the top row
    EXPECT_EQ(out[640 * 239 + 320], 0xFF1E140Au);
  }
}

}  // namespace
}  // namespace orvix
