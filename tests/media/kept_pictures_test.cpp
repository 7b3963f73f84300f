/*
 * Tests KeptPictures, which keeps copies of decoded pictures together with their date-time record
 * and time stamp. PaddedPicture builds planes whose rows are wider than the picture: padding holds
 * 0xEE, and each visible byte depends on its position and a seed. SamePlanes compares visible
 * bytes only, so a copy that took padding or missed a row fails. The tests check the copies and
 * their times, reuse of storage after Restart, and the bounds on count and bytes.
 */
#include "media/kept_pictures.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvix {
namespace {

// A picture whose planes have padded rows, as the decoder hands them, each byte telling where
// it is: the copy must take every row and none of the padding.
struct PaddedPicture {
  // Extra bytes at the end of each row, so the stride differs from the width.
  static constexpr int kPad = 7;
  std::vector<uint8_t> luma, cb, cr;
  DecodedPicture view;
  PaddedPicture(uint32_t width, uint32_t height, uint8_t seed) {
    // Chroma width rounds up; for example, a width of 17 gives 9 chroma columns plus padding.
    const int lumaStride = static_cast<int>(width) + kPad, chromaStride = static_cast<int>((width + 1) / 2) + kPad;
    luma.assign(static_cast<size_t>(lumaStride) * height, 0xEE);
    cb.assign(static_cast<size_t>(chromaStride) * ((height + 1) / 2), 0xEE);
    cr = cb;
    for (uint32_t y = 0; y < height; ++y) {
      // The cast wraps values at 256, and different seeds give different pictures.
      for (uint32_t x = 0; x < width; ++x) luma[y * lumaStride + x] = static_cast<uint8_t>(seed + x + 3 * y);
    }
    for (uint32_t y = 0; y < (height + 1) / 2; ++y) {
      for (uint32_t x = 0; x < (width + 1) / 2; ++x) {
        cb[y * chromaStride + x] = static_cast<uint8_t>(seed + 2 * x + y);
        cr[y * chromaStride + x] = static_cast<uint8_t>(seed + x + 2 * y);
      }
    }
    view = {luma.data(), cb.data(), cr.data(), lumaStride, chromaStride, width, height};
  }
};

// Each side is read through its own stride, so copies with other padding still compare equal.
bool SamePlanes(const DecodedPicture& a, const DecodedPicture& b) {
  if (a.width != b.width || a.height != b.height) return false;
  for (uint32_t y = 0; y < a.height; ++y) {
    for (uint32_t x = 0; x < a.width; ++x) {
      if (a.luma[y * a.lumaStride + x] != b.luma[y * b.lumaStride + x]) return false;
    }
  }
  for (uint32_t y = 0; y < (a.height + 1) / 2; ++y) {
    for (uint32_t x = 0; x < (a.width + 1) / 2; ++x) {
      if (a.cb[y * a.chromaStride + x] != b.cb[y * b.chromaStride + x]) return false;
      if (a.cr[y * a.chromaStride + x] != b.cr[y * b.chromaStride + x]) return false;
    }
  }
  return true;
}

TEST(KeptPictures, KeepsTheGroupsPicturesAsTheyWereWithTheirTimes) {
  KeptPictures kept;
  // Both pictures have 9x5 chroma: 18/2 is 9, and (17+1)/2 is 9 as well.
  const PaddedPicture a(18, 10, 1), b(17, 9, 50);  // odd sizes round their chroma up
  DateTimeRecord t{};
  t.second = 7;
  kept.Keep(a.view, t, 3003);
  kept.Keep(b.view, {}, 6006);
  ASSERT_EQ(kept.Count(), 2u);
  EXPECT_TRUE(SamePlanes(kept.At(0).picture, a.view));
  EXPECT_TRUE(SamePlanes(kept.At(1).picture, b.view));
  EXPECT_EQ(kept.At(0).streamTime.second, 7);
  EXPECT_EQ(kept.At(1).timeStamp, 6006u);

  // A new group of the same pictures reuses the storage.
  const size_t held = kept.BytesHeld();
  kept.Restart();
  EXPECT_EQ(kept.Count(), 0u);
  const PaddedPicture c(18, 10, 90);
  kept.Keep(c.view, {}, 1);
  EXPECT_EQ(kept.Count(), 1u);
  EXPECT_TRUE(SamePlanes(kept.At(0).picture, c.view));
  // Picture c is the same size as a, so an unchanged byte count shows that Restart kept the
  // storage.
  EXPECT_EQ(kept.BytesHeld(), held);
}

// Past a bound the earliest pictures give way and the newest are kept.
TEST(KeptPictures, StaysWithinItsBounds) {
  struct Case {
    uint32_t width, height;
    size_t kept;
  } cases[] = {{704, 480, KeptPictures::kMaxPictures}, {1920, 1080, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    KeptPictures kept;
    // Eighty pictures is more than either bound allows.
    for (int i = 0; i < 80; ++i) {
      const PaddedPicture p(c.width, c.height, static_cast<uint8_t>(i));
      kept.Keep(p.view, {}, static_cast<uint32_t>(i));
    }
    ASSERT_EQ(kept.Count(), c.kept);
    // The oldest stamp kept is 80 minus the count; for example, keeping 32 leaves stamps 48 to 79.
    EXPECT_EQ(kept.At(0).timeStamp, 80 - c.kept);
    EXPECT_EQ(kept.At(c.kept - 1).timeStamp, 79u);
    // The limit is allowed to be exceeded by one 4:2:0 picture; for 1920x1080 that is
    // 1920*1080*3/2 = 3,110,400 bytes.
    EXPECT_LE(kept.BytesHeld(), KeptPictures::kMaxBytes + c.width * c.height * 3 / 2);
  }
}

}  // namespace
}  // namespace orvix
