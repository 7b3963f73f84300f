#include "render/display_manager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontInfo>
#include <QPainter>
#include <QWidget>

#include "render/outlined_text.h"
#include "render/text_picture_cache.h"
#include "tests/render/display_test_support.h"
#include "tests/render/marked_frame.h"

namespace orvix {
namespace {

using test::At;
using test::kAllFour;
using test::kTime;
using test::Rgb;

constexpr Rgb kGrey{102, 102, 102};
constexpr Rgb kWhite{255, 255, 255};
// The stamp's rectangle (90, 455, 534, 488) as far as it lies inside the 640 x 480 window.
const QRect kStamp(QPoint(90, 455), QPoint(533, 479));

class DisplayManagerTest : public test::DisplayTest {};

TEST_F(DisplayManagerTest, Layout2WithoutFrameShowsGreyAndAWhiteGrid) {
  display.SetLayout(2, kAllFour);
  const QImage image = display.Snapshot();
  EXPECT_TRUE(At(image, 100, 100) == kGrey);
  EXPECT_TRUE(At(image, 500, 400) == kGrey);
  // The middle lines are shared by two panes, 3 pixels wide.
  EXPECT_EQ(test::RunLength(image, 320, 100, true, kWhite), 3);
  EXPECT_EQ(test::RunLength(image, 100, 240, false, kWhite), 3);
  // No titles, no time stamp yet.
  EXPECT_EQ(test::CountOther(image, QRect(8, 8, 200, 40), kGrey), 0);
  EXPECT_EQ(test::CountOther(image, kStamp, kGrey, kWhite), 0);
}

struct QuadrantCase {
  int channel;
  QPoint centre;  // where the channel's colour shows in layout 2
};

TEST_F(DisplayManagerTest, Layout2ShowsEachQuadrantInItsPaneRightSideUp) {
  display.SetLayout(2, kAllFour);
  Submit(test::BuildMarkedFrame(704, 480));
  const QImage image = display.Snapshot();
  for (const QuadrantCase& q : {QuadrantCase{0, {160, 150}}, QuadrantCase{1, {480, 150}},
                                QuadrantCase{2, {160, 400}}, QuadrantCase{3, {480, 400}}}) {
    SCOPED_TRACE(q.channel);
    EXPECT_TRUE(test::Near(At(image, q.centre.x(), q.centre.y()), test::ChannelColour(q.channel)));
    // The band marks the top of each channel's picture: the top of its pane.
    const int paneTop = q.centre.y() < 240 ? 0 : 240;
    EXPECT_TRUE(test::Near(At(image, q.centre.x(), paneTop + 15), test::BandColour()));
    EXPECT_TRUE(test::Near(At(image, q.centre.x(), paneTop + 220), test::ChannelColour(q.channel)));
  }
}

TEST_F(DisplayManagerTest, Layout1StretchesOneQuadrantWithoutItsOuterColumns) {
  const test::MarkedFrame frame = test::BuildMarkedFrame(704, 480);
  for (uint8_t channel = 0; channel < 4; ++channel) {
    SCOPED_TRACE(int{channel});
    display.SetLayout(1, &channel);
    Submit(frame);
    const QImage image = display.Snapshot();
    const Rgb colour = test::ChannelColour(channel);
    EXPECT_TRUE(test::Near(At(image, 320, 240), colour));
    EXPECT_TRUE(test::Near(At(image, 320, 30), test::BandColour()));  // top band, upright
    EXPECT_TRUE(test::Near(At(image, 320, 400), colour));
    // The black outer columns are cut away: the colour reaches the inner side of the border.
    const int outerX = channel % 2 == 0 ? 4 : 635;
    EXPECT_TRUE(test::Near(At(image, outerX, 240), colour));
  }
}

TEST_F(DisplayManagerTest, BorderWidthAndColourFollowTheLayout) {
  display.SetBorderColour(0x0000FF);  // red as 0x00BBGGRR
  const Rgb red{255, 0, 0};
  display.SetLayout(2, kAllFour);
  EXPECT_EQ(test::RunLength(display.Snapshot(), 320, 100, true, red), 3);
  const uint8_t one = 0;
  display.SetLayout(1, &one);
  // The 4-pixel pen is centred on the window's edge: half of it shows.
  const QImage image = display.Snapshot();
  EXPECT_EQ(test::RunLength(image, 320, 0, false, red), 2);
  EXPECT_EQ(test::RunLength(image, 0, 240, true, red), 2);
  EXPECT_EQ(test::RunLength(image, 639, 240, true, red), 2);
  // A new colour reaches borders already drawn in another one, and a pane's new rectangle
  // leaves nothing of the old one behind.
  display.SetBorderColour(0x00FF00);
  const Rgb green{0, 255, 0};
  display.SetLayout(2, kAllFour);
  const QImage four = display.Snapshot();
  EXPECT_EQ(test::RunLength(four, 320, 100, true, green), 3);
  EXPECT_EQ(test::RunLength(four, 100, 240, false, green), 3);
  EXPECT_EQ(test::CountOther(four, QRect(0, 0, 640, 480), kGrey, green), 0);
  display.SetLayout(1, &one);
  const QImage whole = display.Snapshot();
  EXPECT_EQ(test::RunLength(whole, 320, 0, false, green), 2);
  EXPECT_EQ(test::CountOther(whole, QRect(2, 2, 636, 476), kGrey), 0);  // no quarter lines
}

TEST_F(DisplayManagerTest, TitlesStayInsideTheirRectangles) {
  display.SetShowTitle(true);
  display.SetTitle(0, u"Entrance");
  display.SetTitle(3, u"Yard");
  const test::MarkedFrame flat = test::BuildFlatFrame(704, 480, 0, 128, 0);
  const Rgb green{0, 128, 0};
  display.SetLayout(2, kAllFour);
  Submit(flat);
  QImage image = display.Snapshot();
  // Pane 0: (L, T) = (4, 4), s = 52, rectangle 208 x 36; the outline may stray one pixel.
  const QRect title0(3, 3, 210, 38);
  const QRect bounds0 = test::BoundsOfOther(image, QRect(3, 3, 310, 230), green);
  EXPECT_FALSE(bounds0.isNull());
  EXPECT_TRUE(title0.contains(bounds0)) << bounds0.x() << "," << bounds0.y() << " "
                                        << bounds0.width() << "x" << bounds0.height();
  // Pane 3 at (320, 240): its title starts at (324, 244).
  const QRect bounds3 = test::BoundsOfOther(image, QRect(323, 243, 310, 190), green);
  EXPECT_TRUE(QRect(323, 243, 210, 38).contains(bounds3));
  EXPECT_GE(bounds3.left(), 327);  // 4 pixels of margin inside the rectangle

  // Layout 1 writes the title in 16-point type: taller than the 12-point one.
  const uint8_t zero = 0;
  display.SetLayout(1, &zero);
  Submit(flat);
  image = display.Snapshot();
  const QRect bounds1 = test::BoundsOfOther(image, QRect(3, 3, 630, 200), green);
  EXPECT_TRUE(QRect(3, 3, 4 * 104 + 2, 50).contains(bounds1));
  EXPECT_GT(bounds1.height(), bounds0.height());
}

TEST_F(DisplayManagerTest, TimeStampIsDrawnCentredAtTheTopOfItsRectangle) {
  const uint8_t zero = 0;
  display.SetLayout(1, &zero);  // no pane lines cross the stamp
  Submit(test::BuildFlatFrame(704, 480, 0, 128, 0));
  const QImage image = display.Snapshot();
  const Rgb green{0, 128, 0};
  const QRect bounds = test::BoundsOfOther(image, QRect(4, 250, 632, 227), green);
  ASSERT_FALSE(bounds.isNull());
  EXPECT_TRUE(kStamp.adjusted(-1, -1, 1, 1).contains(bounds));
  EXPECT_LE(bounds.top(), 455 + 4);  // whole inside the window, not cut off at its bottom
  EXPECT_LE(bounds.bottom(), 478);
  EXPECT_NEAR((bounds.left() + bounds.right()) / 2.0, (90 + 534) / 2.0, 3);
}

// Where two pictures of one size differ.
QRect Changed(const QImage& a, const QImage& b) {
  QRect changed;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    }
  }
  return changed;
}

// The playback speed sits right of the stamp, inside the picture, and scales with it in full
// screen; taking it away gives the picture back exactly.
TEST_F(DisplayManagerTest, SpeedMarkSitsRightOfTheStampAndScalesWithThePicture) {
  const uint8_t zero = 0;
  display.SetLayout(1, &zero);
  Submit(test::BuildFlatFrame(704, 480, 0, 128, 0));
  const QImage without = display.Snapshot();
  display.SetSpeedMark(QStringLiteral("16x"));
  const QRect mark = Changed(without, display.Snapshot());
  ASSERT_FALSE(mark.isNull());
  EXPECT_TRUE(QRect(QPoint(548, 455), QPoint(639, 479)).contains(mark)) << "right of the stamp's place, inside";
  display.SetSpeedMark(QString());
  EXPECT_EQ(display.Snapshot(), without);

  QWidget* window = display.Window();
  window->show();
  window->resize(1280, 960);
  QCoreApplication::processEvents();
  Submit(test::BuildFlatFrame(704, 480, 0, 128, 0));
  const QImage large = display.Snapshot();
  ASSERT_EQ(large.size(), QSize(1280, 960));
  display.SetSpeedMark(QStringLiteral("16x"));
  const QRect largeMark = Changed(large, display.Snapshot());
  EXPECT_TRUE(QRect(QPoint(1096, 910), QPoint(1279, 959)).contains(largeMark));
  EXPECT_GT(largeMark.height(), 3 * mark.height() / 2) << "scaled with the picture";
}

TEST_F(DisplayManagerTest, StampAndTitlesLookAsIfDrawnDirectly) {
  // The display keeps its overlay texts as ready-made pictures; they must look like the text
  // drawn straight onto the frame: whole, not cut short, at the same place.
  display.SetShowTitle(true);
  const uint8_t zero = 0;
  display.SetLayout(1, &zero);
  Submit(test::BuildFlatFrame(704, 480, 0, 128, 0));
  QImage expected(640, 480, QImage::Format_RGB32);
  expected.fill(QColor(0, 128, 0));
  QPainter painter(&expected);
  QFont stampFont(QStringLiteral("Arial"));
  stampFont.setPixelSize(PointsToPixels(14, display.Window()->logicalDpiY()));
  painter.setFont(stampFont);
  DrawOutlinedText(painter, QStringLiteral("2026/03/09 07:05:03"), TextPlacement::kCentreTop,
                   Qt::black, Qt::white, QRect(QPoint(90, 455), QPoint(533, 487)));
  QFont titleFont = stampFont;
  titleFont.setPixelSize(PointsToPixels(16, display.Window()->logicalDpiY()));
  painter.setFont(titleFont);
  DrawOutlinedText(painter, QStringLiteral("Camera 01"), TextPlacement::kLeftTop, Qt::black,
                   Qt::white, QRect(4, 4, 4 * 105, 48));
  painter.end();
  const QImage actual = display.Snapshot();
  // Glyph edges may fall a fraction of a pixel apart; the inked area must be the same.
  const Rgb green{0, 128, 0};
  for (const QRect& area : {QRect(80, 445, 470, 33), QRect(4, 4, 430, 44)}) {
    SCOPED_TRACE(testing::Message() << "area at " << area.x() << "," << area.y());
    const QRect got = test::BoundsOfOther(actual, area, green);
    const QRect want = test::BoundsOfOther(expected, area, green);
    ASSERT_FALSE(want.isNull());
    EXPECT_LE(std::abs(got.left() - want.left()), 1);
    EXPECT_LE(std::abs(got.right() - want.right()), 1);
    EXPECT_LE(std::abs(got.top() - want.top()), 1);
    EXPECT_LE(std::abs(got.bottom() - want.bottom()), 1);
    const int gotInk = test::CountOther(actual, area, green);
    const int wantInk = test::CountOther(expected, area, green);
    EXPECT_NEAR(gotInk, wantInk, wantInk / 10);
  }
}

TEST_F(DisplayManagerTest, StampOfEachSecondIsItsTextPictureInItsPlace) {
  // Through the seconds, minutes and a new day: the display's stamp is exactly the picture of
  // its text, at the place the text takes.
  const uint8_t zero = 0;
  display.SetLayout(1, &zero);
  const test::MarkedFrame frame = test::BuildFlatFrame(704, 480, 0, 128, 0);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(PointsToPixels(14, display.Window()->logicalDpiY()));
  TextPictureCache texts;
  // The display makes the pictures it puts stamps together from over its first frames.
  for (int i = 0; i < 60; ++i) {
    ASSERT_EQ(display.SubmitFrame(frame.header, frame.pixels.data(), kTime), 15u);
    display.Draw(15);
  }
  for (const DateTimeRecord& time : {kTime, DateTimeRecord{2026, 3, 1, 9, 7, 5, 4, 0}, DateTimeRecord{2026, 3, 1, 9, 7, 6, 0, 0},
                                     DateTimeRecord{2026, 12, 4, 31, 23, 59, 59, 0}, DateTimeRecord{2027, 1, 5, 1, 0, 0, 0, 0}}) {
    SCOPED_TRACE(DisplayManager::StampText(time).toStdString());
    ASSERT_EQ(display.SubmitFrame(frame.header, frame.pixels.data(), time), 15u);
    display.Draw(15);
    QImage expected(640, 480, QImage::Format_RGB32);
    expected.fill(QColor(0, 128, 0));
    QPainter painter(&expected);
    const TextPictureCache::Placed placed = texts.Place(font, DisplayManager::StampText(time), TextPlacement::kCentreTop,
                                                         Qt::black, Qt::white, QRect(QPoint(90, 455), QPoint(533, 487)));
    painter.drawImage(placed.topLeft, placed.image);
    painter.end();
    const QImage actual = display.Snapshot();
    const QRect aboveBorder = kStamp.adjusted(0, 0, 0, -2);  // the pane's border runs below it
    int differing = 0;
    for (int y = aboveBorder.top(); y <= aboveBorder.bottom(); ++y) {
      for (int x = aboveBorder.left(); x <= aboveBorder.right(); ++x) {
        if (actual.pixel(x, y) != expected.pixel(x, y) && differing++ == 0) {
          ADD_FAILURE() << "first difference at " << x << "," << y << ": " << std::hex << actual.pixel(x, y)
                        << " drawn, " << expected.pixel(x, y) << " expected";
        }
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

TEST(DisplayStampTest, FormatsYearToSecond) {
  EXPECT_EQ(DisplayManager::StampText(kTime), QStringLiteral("2026/03/09 07:05:03"));
  EXPECT_EQ(DisplayManager::StampText({999, 12, 0, 31, 23, 59, 59, 999}),
            QStringLiteral("0999/12/31 23:59:59"));
  // Fields wider than their places are written whole, as a formatted print does.
  EXPECT_EQ(DisplayManager::StampText({10000, 100, 0, 7, 0, 0, 0, 0}),
            QStringLiteral("10000/100/07 00:00:00"));
  EXPECT_EQ(DisplayManager::StampText({0, 0, 0, 0, 0, 0, 0, 0}), QStringLiteral("0000/00/00 00:00:00"));
}

TEST_F(DisplayManagerTest, ResetFillsTheFrameWithGreyAndClearsOverlays) {
  display.SetShowTitle(true);
  display.SetLayout(2, kAllFour);
  Submit(test::BuildFlatFrame(720, 576, 0, 128, 0));
  display.Reset(true);
  const QImage image = display.Snapshot();
  EXPECT_EQ(test::CountOther(image, QRect(4, 4, 310, 230), kGrey), 0);  // no title
  EXPECT_EQ(test::CountOther(image, QRect(4, 250, 310, 226), kGrey), 0);  // no stamp
  EXPECT_EQ(display.FrameHeader().header.width, 640);
  EXPECT_EQ(display.FrameHeader().header.height, 480);
  EXPECT_EQ(display.FrameHeader().header.sizeImage, 921600u);
}

TEST_F(DisplayManagerTest, OnlyAChangeOfLayoutClearsTitlesAndStamp) {
  display.SetShowTitle(true);
  display.SetLayout(2, kAllFour);
  Submit(test::BuildFlatFrame(704, 480, 0, 128, 0));
  const Rgb green{0, 128, 0};
  display.SetLayout(2, kAllFour);  // same layout: titles stay
  EXPECT_GT(test::CountOther(display.Snapshot(), QRect(4, 4, 300, 40), green), 0);
  const uint8_t zero = 0;
  display.SetLayout(1, &zero);  // another layout: no titles, no stamp until the next frame
  const QImage image = display.Snapshot();
  EXPECT_EQ(test::CountOther(image, QRect(4, 4, 600, 60), green), 0);
  EXPECT_EQ(test::CountOther(image, kStamp, green, kWhite), 0);
}

TEST_F(DisplayManagerTest, EmptyPaneGetsNoBorderAndNoTitle) {
  display.SetShowTitle(true);
  const uint8_t channels[4] = {0, 1, 0xFF, 3};
  display.SetLayout(2, channels);
  Submit(test::BuildFlatFrame(704, 480, 0, 128, 0));
  const QImage image = display.Snapshot();
  const Rgb green{0, 128, 0};
  EXPECT_TRUE(At(image, 0, 360) == green);   // pane 2's left edge
  EXPECT_TRUE(At(image, 160, 479) == green);  // pane 2's bottom edge
  EXPECT_EQ(test::CountOther(image, QRect(4, 244, 300, 40), green), 0);
}

TEST_F(DisplayManagerTest, DrawWithEmptyMaskOnlyRefreshesTheStamp) {
  display.SetLayout(2, kAllFour);
  const test::MarkedFrame first = test::BuildFlatFrame(704, 480, 0, 128, 0);
  Submit(first);
  const QImage before = display.Snapshot();
  const test::MarkedFrame second = test::BuildFlatFrame(704, 480, 200, 0, 0);
  DateTimeRecord later = kTime;
  later.second = 4;
  ASSERT_EQ(display.SubmitFrame(second.header, second.pixels.data(), later), 15u);
  display.Draw(0);
  const QImage after = display.Snapshot();
  EXPECT_TRUE(At(after, 160, 120) == At(before, 160, 120));  // frame not drawn
  EXPECT_NE(after.copy(kStamp), before.copy(kStamp));       // stamp redrawn over the old one
}

TEST_F(DisplayManagerTest, PalAndLargePicturesAreShownOversizedOnesRefused) {
  display.SetLayout(2, kAllFour);
  for (auto [w, h] : {std::pair{704, 576}, {720, 576}, {1920, 1080}}) {
    const test::MarkedFrame frame = test::BuildFlatFrame(w, h, 0, 0, 200);
    EXPECT_EQ(display.SubmitFrame(frame.header, frame.pixels.data(), kTime), 15u) << w << "x" << h;
    display.Draw(15);
    EXPECT_TRUE(At(display.Snapshot(), 160, 120) == (Rgb{200, 0, 0}));
  }
  const test::MarkedFrame big = test::BuildFlatFrame(1928, 1080, 0, 0, 0);
  EXPECT_EQ(display.SubmitFrame(big.header, big.pixels.data(), kTime), 0u);
  EXPECT_EQ(display.LastRefusal(), "frame of 1928 x 1080 is larger than 1920 x 1080");
  EXPECT_EQ(display.FrameHeader().header.width, 1920);  // the previous frame stays
  BitmapInfo topDown = big.header;
  topDown.header.width = 8;
  topDown.header.height = -8;
  EXPECT_EQ(display.SubmitFrame(topDown, big.pixels.data(), kTime), 0u);
  BitmapInfo wrongDepth = MakeBgr24Header(8, 8);
  wrongDepth.header.bitCount = 32;
  EXPECT_EQ(display.SubmitFrame(wrongDepth, big.pixels.data(), kTime), 0u);
  EXPECT_FALSE(display.LastRefusal().empty());
}

TEST_F(DisplayManagerTest, WindowShowsTheOffScreenPictureOrBlueWithoutOne) {
  display.SetLayout(2, kAllFour);
  Submit(test::BuildMarkedFrame(704, 480));
  QWidget* window = display.Window();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->size(), QSize(640, 480));
  EXPECT_EQ(window->grab().toImage().convertToFormat(QImage::Format_RGB32), display.Snapshot());
  EXPECT_TRUE(QFontInfo(display.Font()).fixedPitch());
  display.Release();
  display.Release();  // a second run finds nothing to free
  const QImage blue = window->grab().toImage();
  EXPECT_TRUE(At(blue, 10, 10) == (Rgb{0, 0, 255}));
  const test::MarkedFrame frame = test::BuildFlatFrame(8, 8, 0, 0, 0);
  EXPECT_EQ(display.SubmitFrame(frame.header, frame.pixels.data(), kTime), 0u);
}

TEST(DisplayManagerSetUp, ReleasedDisplayRefusesAWindowUntilInitialisedAgain) {
  DisplayManager display;
  display.Release();
  EXPECT_FALSE(display.Create(nullptr, {0, 0, 320, 240}));
  display.Init();
  ASSERT_TRUE(display.Create(nullptr, {0, 0, 320, 240}));
  EXPECT_EQ(display.Snapshot().size(), QSize(320, 240));
}

}  // namespace
}  // namespace orvix
