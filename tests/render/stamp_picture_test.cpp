#include "render/stamp_picture.h"

#include <gtest/gtest.h>

#include "render/display_overlay.h"
#include "render/outlined_text.h"
#include "render/text_picture.h"

namespace orvix {
namespace {

QFont StampFont(int dotsPerInch) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(PointsToPixels(14, dotsPerInch));
  return font;
}

// The stamp put together from its columns must be the picture of its text drawn whole, for
// every digit in every place and beside every neighbour, however often it is made again.
TEST(StampPictureTest, PutTogetherIsTheTextDrawnWhole) {
  // 96 dots per inch is the form's picture; 216 the full-screen 1080-row picture's stamp.
  for (const int dotsPerInch : {96, 216}) {
    SCOPED_TRACE(testing::Message() << dotsPerInch << " dots per inch");
    const QFont font = StampFont(dotsPerInch);
    StampPicture stamp;
    ASSERT_TRUE(stamp.Prepare(font, Qt::black, Qt::white));
    for (int i = 0; i < 120; ++i) {
      // Steps through the seconds and minutes as a live stream does, and mixes every other
      // field so that each place sees every digit and each neighbouring pair many digit pairs.
      const DateTimeRecord time{static_cast<uint16_t>((1000 + i * 7919) % 10000), static_cast<uint16_t>(i % 13),
                                0, static_cast<uint16_t>((i * 37) % 100), static_cast<uint16_t>((i * 53) % 100),
                                static_cast<uint16_t>((i * 7 / 60 + i * 11) % 100), static_cast<uint16_t>(i % 60), 0};
      const QString text = DisplayOverlay::StampText(time);
      SCOPED_TRACE(text.toStdString());
      ASSERT_TRUE(StampPicture::Fits(time));
      const TextPicture drawn = MakeOutlinedPicture(font, text, Qt::black, Qt::white);
      EXPECT_EQ(stamp.Advance(), drawn.advance);
      ASSERT_EQ(stamp.Make(time), drawn.image);
    }
  }
}

TEST(StampPictureTest, FieldsWiderThanTheirPlacesDoNotFit) {
  EXPECT_TRUE(StampPicture::Fits({9999, 99, 0, 99, 99, 99, 99, 999}));
  for (const DateTimeRecord& wide : {DateTimeRecord{10000, 1, 0, 1, 0, 0, 0, 0}, DateTimeRecord{2026, 100, 0, 1, 0, 0, 0, 0},
                                     DateTimeRecord{2026, 1, 0, 100, 0, 0, 0, 0}, DateTimeRecord{2026, 1, 0, 1, 100, 0, 0, 0},
                                     DateTimeRecord{2026, 1, 0, 1, 0, 100, 0, 0}, DateTimeRecord{2026, 1, 0, 1, 0, 0, 100, 0}}) {
    EXPECT_FALSE(StampPicture::Fits(wide)) << DisplayOverlay::StampText(wide).toStdString();
  }
}

}  // namespace
}  // namespace orvix
