// The position slider on a live form: where the thumb is drawn, dragging, keys, the active
// flag and the notifications with their values.

#include "ui/bitmap_slider.h"

#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/skin_notify_event.h"
#include "widget_harness.h"

namespace orvix::test {
namespace {

constexpr QRgb kTrack = 0xFF323232;
constexpr QRgb kPlayed = 0xFF0000FF;
constexpr QRgb kThumb = 0xFFFFFF00;
constexpr QRgb kThumbGrabbed = 0xFF00FFFF;
constexpr int kId = 31;
// A 208-pixel channel and an 8-pixel thumb: 200 pixels of travel, two per step of 0..100.
constexpr int kTrackWidth = 208;
constexpr int kThumbWidth = 8;
constexpr int kRow = 6;  // below the magenta corner of the pictures

class SliderTest : public testing::Test {
 protected:
  void SetUp() override {
    slider_ = new BitmapSlider(kId, &form_);
    slider_->move(10, 50);
    slider_->SetTrackImages(WritePicture(dir_, "rec.bmp", kPlayed, kTrackWidth, 10),
                            WritePicture(dir_, "dn.bmp", kTrack, kTrackWidth, 10));
    slider_->SetThumbImages(WritePicture(dir_, "nor.bmp", kThumbGrabbed, kThumbWidth, 10),
                            WritePicture(dir_, "ovr.bmp", kThumb, kThumbWidth, 10));
    slider_->SetRange(0, 100);
    slider_->show();
    form_.edit()->setFocus();
  }

  QRgb Shown(int x) { return ScreenPixel(slider_, QPoint(x, kRow)); }

  void Press(int x) { QTest::mousePress(slider_, Qt::LeftButton, {}, QPoint(x, kRow)); }
  void Release(int x) { QTest::mouseRelease(slider_, Qt::LeftButton, {}, QPoint(x, kRow)); }
  // A move with the button held, as the implicit grab delivers it during a drag.
  void DragMove(int x) {
    const QPointF local(x, kRow);
    QMouseEvent move(QEvent::MouseMove, local, slider_->mapToGlobal(local), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(slider_, &move);
  }

  QTemporaryDir dir_;
  RecordingForm form_;
  BitmapSlider* slider_ = nullptr;
};

TEST_F(SliderTest, ThumbSitsAtBothEndsAndTheMiddle) {
  EXPECT_EQ(slider_->size(), QSize(kTrackWidth, 10));
  slider_->SetPosition(0);
  EXPECT_EQ(Shown(0), kThumb);
  EXPECT_EQ(Shown(kThumbWidth - 1), kThumb);
  EXPECT_EQ(Shown(kThumbWidth), kTrack);

  slider_->SetPosition(100);
  EXPECT_EQ(Shown(kTrackWidth - 1), kThumb);
  EXPECT_EQ(Shown(kTrackWidth - kThumbWidth), kThumb);
  EXPECT_EQ(Shown(kTrackWidth - kThumbWidth - 1), kPlayed);

  slider_->SetPosition(50);  // centre 104: thumb 100..107, played left of 104
  EXPECT_EQ(Shown(99), kPlayed);
  EXPECT_EQ(Shown(100), kThumb);
  EXPECT_EQ(Shown(107), kThumb);
  EXPECT_EQ(Shown(108), kTrack);

  slider_->SetPosition(250);
  EXPECT_EQ(slider_->GetPosition(), 100);
  slider_->SetPosition(-3);
  EXPECT_EQ(slider_->GetPosition(), 0);
}

TEST_F(SliderTest, DraggingFollowsThePointerAndClampsAtBothEnds) {
  Press(100);  // beside the thumb at 4: the centre jumps to the pointer
  EXPECT_EQ(slider_->GetPosition(), 48);
  EXPECT_TRUE(slider_->IsDragging());
  EXPECT_TRUE(slider_->hasFocus());
  EXPECT_EQ(Shown(100), kThumbGrabbed);
  DragMove(-50);
  EXPECT_EQ(slider_->GetPosition(), 0);
  DragMove(999);
  EXPECT_EQ(slider_->GetPosition(), 100);
  DragMove(1200);  // still clamped to the same centre: nothing new
  Release(1200);
  EXPECT_FALSE(slider_->IsDragging());
  EXPECT_EQ(form_.TakeNotices(), (std::vector<Notice>{{WM_SKINSLIDER_DRAG, kId, 48},
                                                      {WM_SKINSLIDER_DRAG, kId, 0},
                                                      {WM_SKINSLIDER_DRAG, kId, 100},
                                                      {WM_SKINSLIDER_DROP, kId, 100}}));
  // Focus alone keeps the grabbed look; losing it brings the idle thumb back.
  EXPECT_EQ(Shown(kTrackWidth - 1), kThumbGrabbed);
  form_.edit()->setFocus();
  EXPECT_EQ(Shown(kTrackWidth - 1), kThumb);
}

TEST_F(SliderTest, GrabbedThumbKeepsItsGripAndEveryStepIsTold) {
  slider_->SetPosition(50);  // centre 104
  Press(106);                // inside the thumb: grabbed 2 pixels right of centre
  EXPECT_EQ(slider_->GetPosition(), 50);
  DragMove(107);  // centre 105 still maps to 50, but the thumb moved: told anyway
  EXPECT_EQ(slider_->GetPosition(), 50);
  DragMove(110);  // centre 108
  EXPECT_EQ(slider_->GetPosition(), 52);
  Release(110);
  EXPECT_EQ(form_.TakeNotices(), (std::vector<Notice>{{WM_SKINSLIDER_DRAG, kId, 50},
                                                      {WM_SKINSLIDER_DRAG, kId, 52},
                                                      {WM_SKINSLIDER_DROP, kId, 52}}));
  // A click on the thumb without movement still drops.
  Press(108);
  Release(108);
  EXPECT_EQ(form_.TakeNotices(), (std::vector<Notice>{{WM_SKINSLIDER_DROP, kId, 52}}));
}

TEST_F(SliderTest, NavigationKeysMoveAndDrop) {
  struct Case {
    int from;
    Qt::Key key;
    int to;
  };
  const Case cases[] = {
      {50, Qt::Key_PageUp, 30},  {50, Qt::Key_PageDown, 70}, {90, Qt::Key_PageDown, 100},
      {10, Qt::Key_PageUp, 0},   {50, Qt::Key_End, 100},     {50, Qt::Key_Home, 0},
      {50, Qt::Key_Left, 51},    {50, Qt::Key_Up, 51},       {100, Qt::Key_Left, 100},
      {50, Qt::Key_Right, 49},   {50, Qt::Key_Down, 49},     {0, Qt::Key_Down, 0},
  };
  slider_->setFocus();
  for (const Case& c : cases) {
    slider_->SetPosition(c.from);
    QTest::keyClick(slider_, c.key);
    EXPECT_EQ(slider_->GetPosition(), c.to) << c.from << " key " << c.key;
    EXPECT_EQ(form_.TakeNotices(), (std::vector<Notice>{{WM_SKINSLIDER_DROP, kId, c.to}}))
        << c.from << " key " << c.key;
  }
}

TEST_F(SliderTest, InactiveSliderShowsOnlyTheChannelAndIgnoresInput) {
  slider_->SetPosition(50);
  slider_->SetActive(false);
  EXPECT_EQ(Shown(104), kTrack);
  EXPECT_EQ(Shown(20), kTrack);
  Press(20);
  DragMove(30);
  Release(30);
  slider_->setFocus();
  QTest::keyClick(slider_, Qt::Key_End);
  EXPECT_EQ(slider_->GetPosition(), 50);
  EXPECT_FALSE(slider_->IsDragging());
  EXPECT_TRUE(form_.TakeNotices().empty());

  slider_->SetActive(true);
  EXPECT_EQ(Shown(20), kPlayed);
}

TEST_F(SliderTest, CancelledDragPostsNothingMore) {
  Press(100);
  slider_->CancelDrag();
  DragMove(150);
  EXPECT_FALSE(slider_->IsDragging());
  EXPECT_EQ(slider_->GetPosition(), 48);
  EXPECT_EQ(form_.TakeNotices(), (std::vector<Notice>{{WM_SKINSLIDER_DRAG, kId, 48}}));
}

}  // namespace
}  // namespace orvix::test
