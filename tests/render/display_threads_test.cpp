// The decode thread submits and draws while the window thread changes layouts, resets and
// paints. Every painted picture must show one whole frame; ThreadSanitizer builds check the
// locking itself.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "render/display_manager.h"
#include "tests/render/display_test_support.h"
#include "tests/render/marked_frame.h"

namespace orvix {
namespace {

// Red and blue frames drawn in turn while the window thread works on the display. The first
// is there before the window thread looks: until then the display holds its own grey picture
// of another size.
class DisplayThreadsTest : public test::FourPaneDisplayTest {
 protected:
  void SetUp() override {
    test::FourPaneDisplayTest::SetUp();
    if (!HasFatalFailure()) Submit(red, DateTimeRecord{2026, 1, 0, 1, 0, 0, 0, 0});
  }

  const test::MarkedFrame red = test::BuildFlatFrame(704, 480, 0, 0, 220);
  const test::MarkedFrame blue = test::BuildFlatFrame(704, 480, 220, 0, 0);
};

TEST_F(DisplayThreadsTest, PaintedPicturesNeverMixTwoFrames) {
  test::DecoderLoop decoder(display, {&red, &blue}, 300, [](int i) {
    return DateTimeRecord{2026, 1, 0, 1, 0, 0, static_cast<uint16_t>(i % 60), 0};
  });
  QWidget* window = display.Window();
  int checked = 0;
  for (int i = 0; !decoder.Done() || i < 20; ++i) {
    if (i % 7 == 0) display.Reset(i % 14 == 0);
    display.SetLayout(2, test::kAllFour);
    QCoreApplication::processEvents();  // the repaint requests posted by the decode thread
    const QImage image = window->grab().toImage();
    const test::Rgb first = test::At(image, 160, 120);
    for (QPoint p : {QPoint(480, 120), QPoint(160, 360), QPoint(480, 360), QPoint(10, 200)}) {
      ASSERT_TRUE(test::At(image, p.x(), p.y()) == first) << "torn at " << p.x() << "," << p.y();
    }
    ++checked;
  }
  decoder.Join();
  EXPECT_GT(checked, 0);
}

// The window thread zooms, shows the help, resizes the window and takes cameras' pictures while
// frames arrive: a camera's picture is always of one frame.
TEST_F(DisplayThreadsTest, ZoomHelpResizeAndCameraPicturesWhileFramesArrive) {
  QWidget* window = display.Window();
  window->show();
  test::DecoderLoop decoder(display, {&red, &blue}, 300, [](int) { return DateTimeRecord{2026, 1, 0, 1, 0, 0, 0, 0}; });
  for (int i = 0; !decoder.Done() || i < 20; ++i) {
    display.SetZoom(i % 4, ZoomAround({}, 1.0 + i % 8, 0.3, 0.6));
    if (i % 5 == 0) display.SetHelp(i % 10 == 0 ? QStringList{"F1\tShortcuts"} : QStringList{});
    if (i % 9 == 0) window->resize(i % 18 == 0 ? 800 : 640, i % 18 == 0 ? 600 : 480);
    EXPECT_GE(display.ChannelAt(100, 100), 0);
    QCoreApplication::processEvents();
    const QImage camera = display.CameraPicture(i % 4);
    // Not ASSERT: the decoder thread is joined below whatever is found.
    EXPECT_EQ(camera.size(), QSize(352, 240));
    if (camera.size() != QSize(352, 240)) break;
    EXPECT_TRUE(test::At(camera, 351, 239) == test::At(camera, 0, 0)) << "one frame, not two";
  }
  decoder.Join();
  display.ResetZooms();
  EXPECT_FALSE(display.AnyZoomed());
}

// Counts what the window thread is handed: calls and custom events queued for objects that are
// not windows (the display's repaint requests), and the paints of one widget.
class HandOverCounter : public QObject {
 public:
  explicit HandOverCounter(QWidget* window) : window_(window) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool handOver = event->type() == QEvent::MetaCall || event->type() >= QEvent::User;
    if (handOver && !watched->isWidgetType() && !watched->isWindowType()) ++requests;
    if (watched == window_ && event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int requests = 0;
  int paints = 0;

 private:
  QWidget* window_;
};

TEST_F(DisplayThreadsTest, RepaintRequestsNeitherPileUpNorGetLost) {
  QWidget* window = display.Window();
  window->show();
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  HandOverCounter counter(window);
  QCoreApplication::instance()->installEventFilter(&counter);
  const test::MarkedFrame frame = test::BuildFlatFrame(704, 480, 0, 0, 220);
  const auto drawFrames = [&](int n) { test::DecoderLoop(display, {&frame}, n).Join(); };

  // Frames drawn while the window thread is busy leave one request, not one per frame.
  drawFrames(50);
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(counter.requests, 1);
  EXPECT_GE(counter.paints, 1);

  // Once that request is handled, the next frame asks again.
  counter.requests = counter.paints = 0;
  drawFrames(1);
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(counter.requests, 1);
  EXPECT_GE(counter.paints, 1);
  QCoreApplication::instance()->removeEventFilter(&counter);
}

}  // namespace
}  // namespace orvix
