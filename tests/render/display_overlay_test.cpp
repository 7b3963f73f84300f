// The overlay's pictures: every kind shown over a picture, frame after frame. A text is made
// into a picture once per change of what it shows, and a text shown before and back again is
// taken from the cache, not made again; a new picture size makes them afresh for its types.

#include "render/display_overlay.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "tests/support/thread_sanitizer.h"

namespace orvix {
namespace {

constexpr DateTimeRecord kTime{2026, 3, 1, 9, 7, 5, 3, 0};

DisplayOverlay::Title TitleOf(std::u16string_view text) {
  DisplayOverlay::Title title{};
  std::copy(text.begin(), text.end(), title.begin());
  return title;
}

class OverlayPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    picture_.fill(Qt::darkGreen);
    overlay_.SetDotsPerInch(96);
    overlay_.SetWindowHeight(480);
    overlay_.SetShowTitles(true);
    overlay_.SetSpeed(QStringLiteral("8x"));
    overlay_.SetNoVideo(true);
    const QStringList lines{QStringLiteral("fps 25"), QStringLiteral("kbit/s 2048")};
    overlay_.SetStatistics(lines, DisplayOverlay::MakeStatisticsPicture(lines));
    overlay_.SetHelp({QStringLiteral("F1\tshortcuts"), QStringLiteral("F11\tfull screen")});
    TimelineStripContent strip;
    strip.from = 1772355600;
    strip.to = strip.from + 86400;
    overlay_.timeline().Set(strip, TimelineStrip::Picture(strip, TimelineStrip::Place(picture_.size()).size()));
  }

  // One frame as the display draws it: the four panes' titles, then the picture's kinds.
  uint64_t MadeByFrames(int frames) {
    const uint64_t before = overlay_.PicturesMade();
    for (int i = 0; i < frames; ++i) {
      QPainter painter(&picture_);
      for (int c = 0; c < 4; ++c) {
        overlay_.DrawPaneKinds(painter, c, titles_[static_cast<size_t>(c)], QRect(320 * (c % 2), 240 * (c / 2), 320, 240), 12);
      }
      overlay_.DrawPictureKinds(painter, kTime);
    }
    return overlay_.PicturesMade() - before;
  }

  QImage picture_{640, 480, QImage::Format_RGB32};
  DisplayOverlay overlay_;
  std::array<DisplayOverlay::Title, 4> titles_{TitleOf(u"Gate"), TitleOf(u"Yard"), TitleOf(u"Hall"), TitleOf(u"Dock")};
};

TEST_F(OverlayPicturesTest, EachTextIsMadeOncePerChange) {
  // Four titles, the stamp, the speed, the words of "NO VIDEO" and the help box; the
  // statistics box came made from outside.
  EXPECT_EQ(MadeByFrames(1), 8u);
  EXPECT_EQ(MadeByFrames(60), 0u) << "nothing changed";

  overlay_.SetSpeed(QStringLiteral("16x"));
  EXPECT_EQ(MadeByFrames(3), 1u);
  overlay_.SetSpeed(QStringLiteral("8x"));
  EXPECT_EQ(MadeByFrames(3), 0u) << "shown before: kept";

  titles_[2] = TitleOf(u"Hall, east door");
  EXPECT_EQ(MadeByFrames(3), 1u);
  overlay_.SetHelp({QStringLiteral("F1\tshortcuts")});
  EXPECT_EQ(MadeByFrames(3), 1u);

  const QStringList lines{QStringLiteral("fps 25"), QStringLiteral("kbit/s 2048")};
  EXPECT_TRUE(overlay_.KeptStatistics(lines)) << "the box for the same lines is not made again";
  EXPECT_FALSE(overlay_.KeptStatistics({QStringLiteral("fps 30")}));
}

TEST_F(OverlayPicturesTest, ANewPictureSizeMakesEveryTextAgainOnce) {
  if (ORVIX_THREAD_SANITIZER) GTEST_SKIP() << "Qt paints a picture this large with its own threads, unseen by ThreadSanitizer";
  MadeByFrames(1);
  picture_ = QImage(1280, 960, QImage::Format_RGB32);
  picture_.fill(Qt::darkGreen);
  overlay_.SetPictureSize(picture_.size());
  EXPECT_EQ(MadeByFrames(1), 8u);
  EXPECT_EQ(MadeByFrames(5), 0u);
}

}  // namespace
}  // namespace orvix
