#include "skin/bmp_writer.h"

#include <QBuffer>
#include <QImageReader>
#include <gtest/gtest.h>

namespace orvix::skin {
namespace {

uint32_t Le32(const QByteArray& b, int at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
         static_cast<uint8_t>(b[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

TEST(BmpWriter, HeaderRowsAndPaddingAreExact) {
  // Width 3 gives 9 bytes of pixels per row, padded to 12; rows are stored bottom-up.
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(qRgb(1, 2, 3));
  image.setPixel(0, 0, qRgb(255, 0, 255));
  image.setPixel(2, 1, qRgb(10, 20, 30));
  const QByteArray bmp = EncodeBmp24(image);

  ASSERT_EQ(bmp.size(), 54 + 2 * 12);
  EXPECT_EQ(bmp.left(2), "BM");
  EXPECT_EQ(Le32(bmp, 2), 78u);   // file size
  EXPECT_EQ(Le32(bmp, 10), 54u);  // pixel offset
  EXPECT_EQ(Le32(bmp, 14), 40u);  // info header size
  EXPECT_EQ(Le32(bmp, 18), 3u);
  EXPECT_EQ(Le32(bmp, 22), 2u);   // positive height: bottom-up
  EXPECT_EQ(Le32(bmp, 26) & 0xFFFF, 1u);
  EXPECT_EQ(Le32(bmp, 26) >> 16, 24u);
  EXPECT_EQ(Le32(bmp, 30), 0u);   // uncompressed
  // Bottom row first, blue-green-red, last pixel (10, 20, 30), then three padding zeros.
  EXPECT_EQ(bmp.mid(54 + 6, 6), QByteArray("\x1e\x14\x0a\0\0\0", 6));
  // Top row: magenta at the left.
  EXPECT_EQ(bmp.mid(54 + 12, 3), QByteArray("\xff\x00\xff", 3));

  QBuffer buffer;
  buffer.setData(bmp);
  const QImage back = QImageReader(&buffer, "bmp").read().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(back, image);
}

}  // namespace
}  // namespace orvix::skin
