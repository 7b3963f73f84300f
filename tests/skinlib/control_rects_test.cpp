// The layout table as the program reads it through the library.

#include <array>

#include <gtest/gtest.h>

#include "skin_library.h"

namespace orvix::test {
namespace {

// One layout row: the control index passed to getCtrlRect and the four edges it must write.
struct Expected {
  int index;
  int left, top, right, bottom;
};

// The 56 rows cover indices 1 to 57 except 25. For example, index 1 spans 681 to 721 by 512 to
// 540, which is the 40 by 28 channel button size. Index 33, at 0, 0, 880, 660, covers the whole
// form.
constexpr std::array<Expected, 56> kLayout = {{
    {1, 681, 512, 721, 540},  {2, 727, 512, 767, 540},  {3, 773, 512, 813, 540},
    {4, 819, 512, 859, 540},  {5, 681, 544, 721, 572},  {6, 727, 544, 767, 572},
    {7, 773, 544, 813, 572},  {8, 819, 544, 859, 572},  {9, 681, 576, 721, 604},
    {10, 727, 576, 767, 604}, {11, 773, 576, 813, 604}, {12, 819, 576, 859, 604},
    {13, 681, 608, 721, 636}, {14, 727, 608, 767, 636}, {15, 773, 608, 813, 636},
    {16, 819, 608, 859, 636}, {17, 27, 560, 143, 592},  {18, 27, 602, 143, 634},
    {19, 780, 450, 818, 484}, {20, 822, 450, 860, 484}, {21, 820, 14, 862, 56},
    {22, 151, 560, 267, 592}, {23, 680, 450, 718, 484}, {24, 722, 450, 760, 484},
    {26, 10, 531, 658, 547},  {27, 6, 0, 22, 16},       {28, 523, 560, 639, 592},
    {29, 399, 560, 515, 592}, {30, 447, 623, 460, 635}, {31, 447, 611, 460, 623},
    {32, 275, 560, 391, 592}, {33, 0, 0, 880, 660},     {34, 14, 48, 654, 528},
    {35, 720, 117, 866, 135}, {36, 720, 138, 866, 156}, {37, 720, 159, 866, 177},
    {38, 720, 180, 866, 198}, {39, 674, 206, 866, 430}, {40, 610, 612, 623, 625},
    {41, 223, 611, 270, 634}, {42, 274, 611, 305, 634}, {43, 309, 611, 340, 634},
    {44, 344, 611, 375, 634}, {45, 379, 611, 410, 634}, {46, 414, 611, 445, 634},
    {47, 464, 610, 495, 635}, {48, 686, 216, 856, 232}, {49, 686, 232, 856, 248},
    {50, 686, 256, 856, 272}, {51, 686, 272, 856, 288}, {52, 686, 300, 856, 316},
    {53, 686, 384, 856, 400}, {54, 684, 404, 864, 424}, {55, 786, 316, 856, 332},
    {56, 686, 316, 756, 332}, {57, 686, 20, 856, 36},
}};

// No layout row uses -7 as an edge, so a rectangle still holding it in all four fields shows that
// getCtrlRect wrote nothing.
constexpr OrvixSkinRect kSentinel{-7, -7, -7, -7};

bool Untouched(const OrvixSkinRect& r) {
  return r.left == -7 && r.top == -7 && r.right == -7 && r.bottom == -7;
}

TEST(ControlRects, EveryIndexGivesItsRectangle) {
  for (const Expected& e : kLayout) {
    OrvixSkinRect r = kSentinel;
    // The return value is 0 here and for unknown indices alike, so only the written fields show
    // that a row was found.
    EXPECT_EQ(Skin().getCtrlRect(e.index, &r), 0);
    EXPECT_EQ(r.left, e.left) << "index " << e.index;
    EXPECT_EQ(r.top, e.top) << "index " << e.index;
    EXPECT_EQ(r.right, e.right) << "index " << e.index;
    EXPECT_EQ(r.bottom, e.bottom) << "index " << e.index;
  }
}

TEST(ControlRects, GapAndOutOfRangeLeaveTheRectangleAlone) {
  // Indices 0 and 25 are gaps, while 58 and above and -1 fall outside the table. A null output
  // pointer with a valid index must still return 0.
  for (int index : {0, 25, 58, 1000, 65535, -1}) {
    OrvixSkinRect r = kSentinel;
    EXPECT_EQ(Skin().getCtrlRect(index, &r), 0);
    EXPECT_TRUE(Untouched(r)) << "index " << index;
  }
  EXPECT_EQ(Skin().getCtrlRect(1, nullptr), 0);
}

TEST(ControlRects, OnlyTheLow16BitsOfTheIndexCount) {
  // Masked to 16 bits these become 1, 34 and 57. For example, -65536 + 57 is 0xFFFF0039, and
  // masking leaves 0x39 = 57.
  for (int index : {65537, 65536 + 34, -65536 + 57}) {
    OrvixSkinRect wide = kSentinel;
    OrvixSkinRect narrow = kSentinel;
    Skin().getCtrlRect(index, &wide);
    Skin().getCtrlRect(index & 0xFFFF, &narrow);
    // Because the rectangle was touched, the wide index found a real row; the test is not merely
    // comparing two untouched sentinels.
    EXPECT_FALSE(Untouched(wide)) << "index " << index;
    EXPECT_EQ(wide.left, narrow.left);
    EXPECT_EQ(wide.top, narrow.top);
    EXPECT_EQ(wide.right, narrow.right);
    EXPECT_EQ(wide.bottom, narrow.bottom);
  }
}

}  // namespace
}  // namespace orvix::test
