#include "render/color_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "render/pixel_arithmetic.h"
#include "tests/render/yuv_picture.h"

namespace orvix {
namespace {

using test::YuvPicture;

constexpr ConversionPath kAllPaths[] = {ConversionPath::kScalar, ConversionPath::kSse2,
                                        ConversionPath::kAvx2};

struct Fields {
  std::vector<uint8_t> even;
  std::vector<uint8_t> odd;
};

// Converts with one path and copies out the whole usable part of both buffers, so that bytes
// written beyond the field images would show up as differences too.
Fields Convert(ConversionPath path, YuvPicture& pic, int chromaStrideArg) {
  ColorConverter converter;
  EXPECT_TRUE(converter.AllocateBuffers(pic.width, pic.height));
  uint8_t* even = nullptr;
  uint8_t* odd = nullptr;
  converter.ConvertFieldsUsing(path, pic.planes(), pic.width, pic.height, pic.lumaStride,
                               chromaStrideArg, &even, &odd);
  const size_t usable = ColorConverter::UsableBufferBytes(pic.width, pic.height);
  return {std::vector<uint8_t>(even, even + usable), std::vector<uint8_t>(odd, odd + usable)};
}

struct PixelCase {
  uint8_t y, cb, cr;
  uint8_t b, g, r;
};

// Worked out by hand from the fixed-point formula, including every clamp corner.
constexpr PixelCase kPixelCases[] = {
    {16, 128, 128, 0, 0, 0},        {235, 128, 128, 255, 255, 255},
    {255, 128, 128, 255, 255, 255}, {128, 128, 128, 130, 130, 130},
    {81, 90, 240, 0, 0, 254},       {128, 129, 128, 132, 129, 130},
    {128, 127, 127, 127, 130, 128}, {0, 128, 128, 0, 0, 0},
    {15, 128, 128, 0, 0, 0},        {17, 128, 128, 1, 1, 1},
    {0, 0, 0, 0, 154, 0},           {255, 255, 255, 255, 125, 255},
    {0, 255, 255, 255, 0, 203},     {255, 0, 0, 19, 255, 73},
    {128, 0, 255, 0, 76, 255},      {128, 255, 0, 255, 184, 0},
    {41, 240, 110, 255, 0, 0},      {210, 16, 146, 0, 254, 254},
    {100, 200, 60, 243, 124, 0},
};

TEST(ColorConverterTest, PixelsFollowTheFixedPointFormulaOnEveryPath) {
  // One case per pixel pair (pairs share chroma), repeated across a row wide enough for whole
  // SIMD steps and a tail; all four picture rows alike.
  constexpr int kCases = static_cast<int>(std::size(kPixelCases));
  const int width = 2 * kCases * 2 + 6;
  YuvPicture pic(width, 4, width, width / 2);
  for (int row = 0; row < 4; ++row) {
    for (int x = 0; x < width; ++x) {
      const PixelCase& c = kPixelCases[(x / 2) % kCases];
      pic.Y(x, row) = c.y;
      if (row < 2 && x % 2 == 0) {
        pic.Cb(x / 2, row) = c.cb;
        pic.Cr(x / 2, row) = c.cr;
      }
    }
  }
  for (ConversionPath path : kAllPaths) {
    if (!ConversionPathAvailable(path)) continue;
    SCOPED_TRACE(ConversionPathName(path));
    const Fields f = Convert(path, pic, 0);
    for (const auto* image : {&f.even, &f.odd}) {
      for (int i = 0; i < width * 2; ++i) {
        const PixelCase& c = kPixelCases[((i % width) / 2) % kCases];
        const uint8_t* px = image->data() + 3 * i;
        ASSERT_EQ(px[0], c.b) << "pixel " << i << " case " << int(c.y) << "," << int(c.cb) << "," << int(c.cr);
        ASSERT_EQ(px[1], c.g) << "pixel " << i;
        ASSERT_EQ(px[2], c.r) << "pixel " << i;
      }
    }
  }
}

TEST(ConversionPathTest, TheChosenPathIsTheFastestThisProcessorRuns) {
  EXPECT_TRUE(ConversionPathAvailable(ConversionPath::kScalar));
  EXPECT_EQ(RowKernelFor(ConversionPath::kScalar), &ConvertRowsScalar);
  const ConversionPath best = BestConversionPath();
  EXPECT_TRUE(ConversionPathAvailable(best)) << ConversionPathName(best);
  for (ConversionPath path : kAllPaths) {
    SCOPED_TRACE(ConversionPathName(path));
    // The paths are listed slowest first: none after the chosen one may be available.
    if (static_cast<int>(path) > static_cast<int>(best)) {
      EXPECT_FALSE(ConversionPathAvailable(path));
    }
    // A path the processor lacks must never reach its instructions.
    if (!ConversionPathAvailable(path)) {
      EXPECT_EQ(RowKernelFor(path), &ConvertRowsScalar);
    }
  }
}

// Grey luma encodes the picture row and chroma encodes the chroma row, so every stored row shows
// where it came from: with Cb = Cr = 128 the pixel is mulhi(8 * (Y - 16), 9576).
TEST(ColorConverterTest, FieldsTakeTheirRowsBottomUpWithTheirOwnChromaRows) {
  const int width = 8;
  const int height = 8;
  YuvPicture pic(width, height, width, width / 2);
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) pic.Y(x, row) = static_cast<uint8_t>(16 + 10 * row);
  }
  // Only blue depends on Cb here: chroma row c adds a known blue term.
  for (int c = 0; c < height / 2; ++c) {
    for (int x = 0; x < width / 2; ++x) {
      pic.Cb(x, c) = static_cast<uint8_t>(128 + c);
      pic.Cr(x, c) = 128;
    }
  }
  auto blue = [](int lumaRow, int chromaRow) {
    return pixel::Clamp8(pixel::LumaTerm(static_cast<uint8_t>(16 + 10 * lumaRow)) +
                         pixel::ChromaFor(static_cast<uint8_t>(128 + chromaRow), 128).blue);
  };
  // Even field: stored rows 0..3 are picture rows 6, 4, 2, 0 with chroma rows 2, 2, 0, 0;
  // odd field: picture rows 7, 5, 3, 1 with chroma rows 3, 3, 1, 1.
  const int evenRows[4][2] = {{6, 2}, {4, 2}, {2, 0}, {0, 0}};
  const int oddRows[4][2] = {{7, 3}, {5, 3}, {3, 1}, {1, 1}};
  for (ConversionPath path : kAllPaths) {
    const Fields f = Convert(path, pic, 0);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(f.even[k * 3 * width], blue(evenRows[k][0], evenRows[k][1])) << "even row " << k;
      EXPECT_EQ(f.odd[k * 3 * width], blue(oddRows[k][0], oddRows[k][1])) << "odd row " << k;
    }
  }
}

TEST(ColorConverterTest, HeightNotAMultipleOfFourUsesTheLastChromaRowInside) {
  // H = 6: each field has 3 rows; the even field's top row (picture row 0) would need chroma
  // row -1 and takes row 0 instead; the odd field's (picture row 1) takes row 0 as well.
  YuvPicture pic(8, 6, 8, 4);
  std::memset(pic.y.data(), 128, pic.y.size());
  std::memset(pic.cr.data(), 128, pic.cr.size());
  for (int c = 0; c < 3; ++c) std::memset(&pic.Cb(0, c), 128 + 20 * c, 4);
  const Fields f = Convert(ConversionPath::kScalar, pic, 0);
  auto blueFor = [](int chromaRow) {
    return pixel::Clamp8(130 + pixel::ChromaFor(static_cast<uint8_t>(128 + 20 * chromaRow), 128).blue);
  };
  const int pitch = 3 * 8;
  EXPECT_EQ(f.even[0], blueFor(1));
  EXPECT_EQ(f.even[pitch], blueFor(1));
  EXPECT_EQ(f.even[2 * pitch], blueFor(0));
  EXPECT_EQ(f.odd[0], blueFor(2));
  EXPECT_EQ(f.odd[pitch], blueFor(2));
  EXPECT_EQ(f.odd[2 * pitch], blueFor(0));
}

struct SizeCase {
  int width, height, lumaStride, chromaStride;
};

// Widths around every SIMD step size, odd strides, padded rows and a zero chroma stride.
constexpr SizeCase kSizes[] = {
    {2, 2, 2, 1},       {6, 4, 7, 3},       {8, 4, 8, 4},        {14, 6, 15, 0},
    {16, 4, 16, 8},     {18, 8, 21, 11},    {30, 4, 33, 17},     {32, 8, 32, 16},
    {34, 10, 35, 0},    {46, 4, 64, 32},    {62, 12, 63, 31},    {64, 8, 77, 39},
    {66, 6, 67, 33},    {94, 4, 97, 0},     {98, 16, 101, 51},   {352, 240, 352, 176},
    {704, 480, 768, 384}, {720, 576, 721, 0}, {1408, 32, 1409, 705},
};

TEST(ColorConverterTest, AllPathsGiveIdenticalBuffersOnRandomPictures) {
  uint32_t seed = 1;
  for (const SizeCase& s : kSizes) {
    SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " strides " << s.lumaStride
                                    << "/" << s.chromaStride);
    const int realChromaStride = s.chromaStride == 0 ? s.lumaStride >> 1 : s.chromaStride;
    YuvPicture pic(s.width, s.height, s.lumaStride, realChromaStride);
    pic.FillRandom(seed++);
    const Fields reference = Convert(ConversionPath::kScalar, pic, s.chromaStride);
    for (ConversionPath path : {ConversionPath::kSse2, ConversionPath::kAvx2}) {
      if (!ConversionPathAvailable(path)) continue;
      const Fields f = Convert(path, pic, s.chromaStride);
      EXPECT_EQ(f.even, reference.even) << ConversionPathName(path);
      EXPECT_EQ(f.odd, reference.odd) << ConversionPathName(path);
    }
    // Into the caller's images: the same bytes, and nothing written past them.
    const size_t bytes = ColorConverter::FieldImageBytes(s.width, s.height);
    std::vector<uint8_t> even(bytes + 8, 0xA5), odd(bytes + 8, 0xA5);
    ASSERT_TRUE(ColorConverter().ConvertFieldsTo(pic.planes(), s.width, s.height, s.lumaStride, s.chromaStride,
                                                 even.data(), odd.data()));
    EXPECT_TRUE(std::equal(even.begin(), even.begin() + static_cast<ptrdiff_t>(bytes), reference.even.begin()));
    EXPECT_TRUE(std::equal(odd.begin(), odd.begin() + static_cast<ptrdiff_t>(bytes), reference.odd.begin()));
    EXPECT_TRUE(std::all_of(even.end() - 8, even.end(), [](uint8_t b) { return b == 0xA5; }));
    EXPECT_TRUE(std::all_of(odd.end() - 8, odd.end(), [](uint8_t b) { return b == 0xA5; }));
    // Nothing beyond the field images is touched: the rest of each buffer stays zero.
    const size_t image = ColorConverter::FieldImageBytes(s.width, s.height);
    for (const auto* buf : {&reference.even, &reference.odd}) {
      EXPECT_TRUE(std::all_of(buf->begin() + static_cast<ptrdiff_t>(image), buf->end(),
                              [](uint8_t b) { return b == 0; }));
    }
  }
}

TEST(ColorConverterTest, ZeroChromaStrideMeansHalfTheLumaStride) {
  YuvPicture pic(704, 8, 721, 360);
  pic.FillRandom(99);
  EXPECT_EQ(Convert(ConversionPath::kScalar, pic, 0).even,
            Convert(ConversionPath::kScalar, pic, 360).even);
  EXPECT_EQ(Convert(ConversionPath::kScalar, pic, 0).odd,
            Convert(ConversionPath::kScalar, pic, 360).odd);
}

TEST(ColorConverterTest, BuffersAreAlignedZeroedAndReplacedOnReallocation) {
  YuvPicture pic(64, 8, 64, 32);
  pic.FillRandom(7);
  ColorConverter converter;
  EXPECT_FALSE(converter.IsReady());
  ASSERT_TRUE(converter.AllocateBuffers(64, 8));
  EXPECT_TRUE(converter.IsReady());
  uint8_t* even = nullptr;
  uint8_t* odd = nullptr;
  converter.ConvertFields(pic.planes(), 64, 8, 64, 32, &even, &odd);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(even) % 16, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(odd) % 16, 0u);
  const size_t image = ColorConverter::FieldImageBytes(64, 8);
  const std::vector<uint8_t> first(even, even + image);
  converter.ConvertFields(pic.planes(), 64, 8, 64, 32, &even, &odd);
  EXPECT_EQ(std::vector<uint8_t>(even, even + image), first);

  ASSERT_TRUE(converter.AllocateBuffers(64, 8));
  uint8_t* even2 = nullptr;
  uint8_t* odd2 = nullptr;
  // A size other than the allocated one converts nothing: the fresh buffers stay zero.
  converter.ConvertFields(pic.planes(), 32, 8, 64, 32, &even2, &odd2);
  const size_t usable = ColorConverter::UsableBufferBytes(64, 8);
  EXPECT_TRUE(std::all_of(even2, even2 + usable, [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::all_of(odd2, odd2 + usable, [](uint8_t b) { return b == 0; }));
}

TEST(ColorConverterTest, UnsupportedSizesAndShortStridesAreRefused) {
  ColorConverter converter;
  for (auto [w, h] : {std::pair{0, 4}, {7, 4}, {8, 5}, {8, 0}, {-8, 4}, {8, -4},
                      {ColorConverter::kMaxSide + 2, 4}}) {
    EXPECT_FALSE(converter.AllocateBuffers(w, h)) << w << "x" << h;
    EXPECT_FALSE(converter.IsReady());
  }
  YuvPicture pic(16, 4, 16, 8);
  ASSERT_TRUE(converter.AllocateBuffers(16, 4));
  uint8_t* even = nullptr;
  uint8_t* odd = nullptr;
  // Strides shorter than a row would make rows overlap; nothing is converted.
  std::memset(pic.y.data(), 200, pic.y.size());
  converter.ConvertFields(pic.planes(), 16, 4, 15, 8, &even, &odd);
  converter.ConvertFields(pic.planes(), 16, 4, 16, 7, &even, &odd);
  EXPECT_EQ(even[0], 0);
  EXPECT_EQ(odd[0], 0);
  // The same into the caller's images, and for sizes no buffers could be made for.
  std::vector<uint8_t> mine(ColorConverter::FieldImageBytes(16, 4), 0);
  EXPECT_FALSE(converter.ConvertFieldsTo(pic.planes(), 16, 4, 15, 8, mine.data(), mine.data()));
  EXPECT_FALSE(converter.ConvertFieldsTo(pic.planes(), 16, 4, 16, 7, mine.data(), mine.data()));
  EXPECT_FALSE(converter.ConvertFieldsTo(pic.planes(), 7, 4, 16, 8, mine.data(), mine.data()));
  EXPECT_FALSE(converter.ConvertFieldsTo(pic.planes(), 16, 4, 16, 8, nullptr, mine.data()));
  EXPECT_TRUE(std::all_of(mine.begin(), mine.end(), [](uint8_t b) { return b == 0; }));
}

// Fails the second allocation: the even buffer exists, the odd one does not.
int gAllocations = 0;
void* FailSecond(size_t bytes) { return ++gAllocations == 2 ? nullptr : std::malloc(bytes); }

TEST(ColorConverterTest, FailedAllocationLeavesTheConverterNotReady) {
  gAllocations = 0;
  YuvPicture pic(16, 4, 16, 8);
  std::memset(pic.y.data(), 200, pic.y.size());
  std::memset(pic.cb.data(), 128, pic.cb.size());
  std::memset(pic.cr.data(), 128, pic.cr.size());
  ColorConverter converter(BufferAllocator{&FailSecond, &std::free});
  EXPECT_FALSE(converter.AllocateBuffers(16, 4));
  EXPECT_FALSE(converter.IsReady());
  uint8_t* even = nullptr;
  uint8_t* odd = reinterpret_cast<uint8_t*>(&gAllocations);
  converter.ConvertFields(pic.planes(), 16, 4, 16, 8, &even, &odd);
  ASSERT_NE(even, nullptr);
  EXPECT_EQ(odd, nullptr);
  EXPECT_EQ(even[0], 0);  // not converted
  // The next allocation succeeds again and replaces the half-made pair.
  EXPECT_TRUE(converter.AllocateBuffers(16, 4));
  converter.ConvertFields(pic.planes(), 16, 4, 16, 8, &even, &odd);
  EXPECT_NE(even[0], 0);
  EXPECT_NE(odd[0], 0);
}

}  // namespace
}  // namespace orvix
