// The form on a screen of two pixels per unit (run with QT_SCALE_FACTOR=2): the window has
// twice the pixels, the skin pictures drawn for that ratio are used as they are, texts and video
// are drawn at the screen's pixels, and the skin rectangles stay in the form's units.

#include <QAbstractButton>
#include <QDir>

#include "ui/status_texts.h"
#include "skinlib/skin_image.h"
#include "tests/viewer/viewer_fixture.h"

namespace orvix::test {
namespace {

using std::chrono::milliseconds;

class HighDpiTest : public ViewerTest {
 protected:
  void SetUp() override {
    if (qApp->devicePixelRatio() != 2.0) GTEST_SKIP() << "needs QT_SCALE_FACTOR=2";
  }
};

// How many pixel pairs (2x, 2x + 1) of the area differ: none in a picture drawn at half the
// pixels and doubled.
int FinePairs(const QImage& image, const QRect& area) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left() & ~1; x + 1 <= area.right(); x += 2) n += rgb.pixel(x, y) != rgb.pixel(x + 1, y);
  }
  return n;
}

TEST_F(HighDpiTest, TheFormHasTwiceThePixelsAndItsSkinTextsAndVideoAreSharp) {
  StartViewer();
  const QImage window = frame_->grab().toImage();
  ASSERT_EQ(window.size(), QSize(1760, 1320));
  EXPECT_EQ(frame_->size(), QSize(880, 660)) << "the form's units are the skin's";
  EXPECT_EQ(view().Control(control::kExit)->geometry().size(), QSize(42, 42));

  // The Exit button's picture drawn for this ratio, pixel for pixel where it is not keyed out.
  QWidget* exit = view().Control(control::kExit);
  const QImage art = LoadSkinPicture(QCoreApplication::applicationDirPath() + "/img/exit_nor@2x.bmp")
                         .convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(art.size(), exit->size() * 2);
  const QImage shown = window.copy(QRect(exit->pos() * 2, art.size())).convertToFormat(QImage::Format_ARGB32);
  int same = 0, drawn = 0;
  for (int y = 0; y < art.height(); ++y) {
    for (int x = 0; x < art.width(); ++x) {
      if (qAlpha(art.pixel(x, y)) != 255) continue;
      ++drawn;
      same += art.pixel(x, y) == shown.pixel(x, y);
    }
  }
  EXPECT_GT(drawn, 1000);
  EXPECT_EQ(same, drawn);

  // The version text of the form's own picture, written at the screen's pixels.
  const QImage form = view().FormSnapshot();
  EXPECT_EQ(form.size(), QSize(1760, 1320));
  EXPECT_GT(FinePairs(form, QRect(1360, 40, 160, 30)), 20);

  // The video: the display's picture has the screen's pixels, and a double-click at a pane in
  // the form's units finds that pane.
  Type(control::kPasswordEdit, "1234");
  Click(control::kConnect);
  ASSERT_TRUE(PumpUntil([&] { return Status() == status::kConnectionSuccess; }, milliseconds(10000)));
  ASSERT_TRUE(WaitForPictures(3));
  EXPECT_EQ(view().display().Snapshot().size(), QSize(1280, 960));
  EXPECT_GT(FinePairs(view().display().Snapshot(), QRect(8, 8, 200, 40)), 20) << "the titles";
  QTest::mouseDClick(view().display().Window(), Qt::LeftButton, Qt::NoModifier, QPoint(480, 360));
  EXPECT_EQ(view().display().Layout(), 1);
  EXPECT_TRUE(PumpUntil(
      [&] {
        const auto marker = DisplayPaneMarker(view().display().Snapshot(), 1, 0);
        return marker && marker->channel == 4;
      },
      milliseconds(10000)));
}

}  // namespace
}  // namespace orvix::test
