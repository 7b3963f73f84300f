// Every picture the program names exists next to it, is a 24-bit BMP of its control's size,
// and is keyed with magenta where the form must show through.

#include <string>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

#include "skinlib/skin_image.h"

namespace orvix::skin {
namespace {

// One set of button pictures: the file stem, the size in pixels of the rectangle the pictures
// cover, and whether a "_dis" face exists besides the normal, over and down faces.
struct Named {
  std::string stem;
  int width, height;
  bool disabledPicture;
};

// The program's picture names and the sizes of the rectangles the pictures cover.
std::vector<Named> ProgramButtons() {
  std::vector<Named> names;
  // Sixteen channel buttons, ch1 to ch16, each 40 by 28 with a disabled face, are listed ahead of
  // the other controls.
  for (int n = 1; n <= 16; ++n) names.push_back({"ch" + std::to_string(n), 40, 28, true});
  const std::vector<Named> others = {
      {"exit", 42, 42, true},        {"div1", 38, 34, true},       {"div4", 38, 34, true},
      {"connect", 116, 32, true},    {"disconnect", 116, 32, true}, {"frz", 116, 32, true},
      {"unfrz", 116, 32, true},      {"search", 116, 32, false},   {"live", 116, 32, false},
      {"play", 38, 34, true},        {"pause", 38, 34, true},      {"timeup", 13, 12, true},
      {"timedn", 13, 12, true},      {"searchtime", 31, 25, true},
  };
  names.insert(names.end(), others.begin(), others.end());
  return names;
}

// Paths resolve against the test program's own directory, so the img folder must sit beside the
// executable; applicationDirPath needs the QCoreApplication that main creates.
QString ImgPath(const std::string& name) {
  return QCoreApplication::applicationDirPath() + "/img/" + QString::fromStdString(name);
}

// The header of the file on disk, since the loader would accept other depths too.
void ExpectBmp24(const std::string& name, int width, int height) {
  QFile file(ImgPath(name));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  const QByteArray head = file.read(54);
  ASSERT_EQ(head.size(), 54) << name;
  // Reads a little-endian unsigned field of the given byte count at the given offset, folding from
  // the highest byte down; for example, bytes 0x70 0x03 at offset 18 give 0x0370 = 880.
  auto le = [&](int at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(head[at + i]);
    return v;
  };
  EXPECT_EQ(head.left(2), "BM") << name;
  // The offsets follow the BMP header layout: 18 is the width, 22 the height, 28 the bit count and
  // 30 the compression, where 0 means uncompressed. A positive height means rows are stored
  // bottom-up.
  EXPECT_EQ(le(18, 4), static_cast<uint32_t>(width)) << name;
  EXPECT_EQ(le(22, 4), static_cast<uint32_t>(height)) << name;
  EXPECT_EQ(le(28, 2), 24u) << name;
  EXPECT_EQ(le(30, 4), 0u) << name;
}

TEST(GeneratedSkin, EveryButtonPictureIsThereAtItsSize) {
  for (const Named& b : ProgramButtons()) {
    // The buttons with no disabled face, search and live, get only these three files checked.
    std::vector<std::string> faces = {"_nor", "_ovr", "_dwn"};
    if (b.disabledPicture) faces.push_back("_dis");
    for (const std::string& face : faces) ExpectBmp24(b.stem + face + ".bmp", b.width, b.height);
  }
}

TEST(GeneratedSkin, BackgroundAndSliderPicturesAreThere) {
  ExpectBmp24("viewersearch_bg.bmp", 880, 660);
  ExpectBmp24("posrec.bmp", 648, 16);
  ExpectBmp24("posdn.bmp", 648, 16);
  ExpectBmp24("pos_nor.bmp", 16, 16);
  ExpectBmp24("pos_ovr.bmp", 16, 16);
}

TEST(GeneratedSkin, ButtonStatesDifferAndCornersAreTransparent) {
  for (const Named& b : ProgramButtons()) {
    const QImage normal = LoadSkinPicture(ImgPath(b.stem + "_nor.bmp"));
    const QImage over = LoadSkinPicture(ImgPath(b.stem + "_ovr.bmp"));
    const QImage down = LoadSkinPicture(ImgPath(b.stem + "_dwn.bmp"));
    ASSERT_FALSE(normal.isNull()) << b.stem;
    // Every pair of faces must differ, so each state of the button changes what is drawn.
    EXPECT_NE(normal, over) << b.stem;
    EXPECT_NE(normal, down) << b.stem;
    EXPECT_NE(over, down) << b.stem;
    if (b.disabledPicture) {
      EXPECT_NE(normal, LoadSkinPicture(ImgPath(b.stem + "_dis.bmp"))) << b.stem;
    }
    // Rounded faces leave their corners to the form; the middle is solid.
    EXPECT_EQ(qAlpha(normal.pixel(0, 0)), 0) << b.stem;
    // The bottom-right corner is at width-1, height-1; for connect (116 by 32) that is pixel 115,
    // 31.
    EXPECT_EQ(qAlpha(normal.pixel(b.width - 1, b.height - 1)), 0) << b.stem;
    EXPECT_EQ(qAlpha(normal.pixel(b.width / 2, b.height / 2)), 255) << b.stem;
  }
}

TEST(GeneratedSkin, SliderPicturesAreKeyedAroundTheirShapes) {
  const QImage track = LoadSkinPicture(ImgPath("posdn.bmp"));
  const QImage played = LoadSkinPicture(ImgPath("posrec.bmp"));
  const QImage thumb = LoadSkinPicture(ImgPath("pos_ovr.bmp"));
  ASSERT_FALSE(track.isNull() || played.isNull() || thumb.isNull());
  // At x 300, row 0 is transparent and row 8 opaque, so the track's shape is narrower than its 16
  // rows. The played picture must differ from the track at the same opaque pixel.
  EXPECT_EQ(qAlpha(track.pixel(300, 0)), 0);
  EXPECT_EQ(qAlpha(track.pixel(300, 8)), 255);
  EXPECT_NE(track.pixel(300, 8), played.pixel(300, 8));
  // The 16 by 16 thumb has a transparent corner and an opaque centre at 8, 8.
  EXPECT_EQ(qAlpha(thumb.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(thumb.pixel(8, 8)), 255);
}

}  // namespace
}  // namespace orvix::skin
