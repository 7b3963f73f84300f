// The four-state button on a live form: what the screen shows in each state, the notifications
// it posts and the click it delivers.

#include "ui/skin_button.h"

#include <QTest>
#include <gtest/gtest.h>

#include "ui/skin_notify_event.h"
#include "widget_harness.h"

namespace orvix::test {
namespace {

constexpr QRgb kNormal = 0xFFC80000;
constexpr QRgb kOver = 0xFF00C800;
constexpr QRgb kDown = 0xFF0000C8;
constexpr QRgb kDisabled = 0xFF5A5A5A;
constexpr int kId = 7;
const QPoint kInside(10, 5);
const QPoint kCorner(0, 0);  // magenta in every picture

class ButtonTest : public testing::Test {
 protected:
  void SetUp() override {
    normal_ = WritePicture(dir_, "n.bmp", kNormal, 20, 10);
    over_ = WritePicture(dir_, "o.bmp", kOver, 20, 10);
    down_ = WritePicture(dir_, "d.bmp", kDown, 20, 10);
    disabled_ = WritePicture(dir_, "x.bmp", kDisabled, 20, 10);
    button_ = new SkinButton(kId, &form_);
    button_->setGeometry(20, 20, 20, 10);
    button_->show();
    QObject::connect(button_, &QAbstractButton::clicked, [this] { ++clicks_; });
  }

  QRgb Shown(QPoint at = kInside) { return ScreenPixel(button_, at); }

  QTemporaryDir dir_;
  QString normal_, over_, down_, disabled_;
  RecordingForm form_;
  SkinButton* button_ = nullptr;
  int clicks_ = 0;
};

TEST_F(ButtonTest, EachTransitionShowsItsPictureAndNotifiesOnce) {
  button_->SetBitmaps(disabled_, down_, normal_, over_);
  form_.edit()->setFocus();
  EXPECT_EQ(Shown(), kNormal);
  EXPECT_EQ(Shown(kCorner), RecordingForm::kBackground) << "magenta lets the form show";

  // Hover takes the focus from the edit and shows the over picture, one notice per move.
  QTest::mouseMove(button_, kInside);
  QTest::mouseMove(button_, kInside + QPoint(2, 1));
  EXPECT_TRUE(button_->hasFocus());
  EXPECT_EQ(Shown(), kOver);
  EXPECT_EQ(button_->state(), SkinButton::kOver);
  EXPECT_EQ(form_.TakeNotices(),
            (std::vector<Notice>{{WM_SKINBTN_HOVER, kId, 0}, {WM_SKINBTN_HOVER, kId, 0}}));

  // The press is told before the release makes the click.
  QTest::mousePress(button_, Qt::LeftButton, {}, kInside);
  EXPECT_EQ(Shown(), kDown);
  EXPECT_EQ(form_.TakeNotices(), (std::vector<Notice>{{WM_SKINBTN_PRESSED, kId, 0}}));
  EXPECT_EQ(clicks_, 0);
  QTest::mouseRelease(button_, Qt::LeftButton, {}, kInside);
  EXPECT_EQ(clicks_, 1);
  EXPECT_EQ(Shown(), kOver);

  form_.edit()->setFocus();
  EXPECT_EQ(Shown(), kNormal);
  EXPECT_EQ(button_->state(), SkinButton::kNormal);

  button_->setEnabled(false);
  EXPECT_EQ(Shown(), kDisabled);
  EXPECT_EQ(button_->state(), SkinButton::kDisabled);
}

TEST_F(ButtonTest, DisabledButtonIgnoresInput) {
  button_->SetBitmaps(disabled_, down_, normal_, over_);
  button_->setEnabled(false);
  form_.edit()->setFocus();
  QTest::mouseMove(button_, kInside);
  QTest::mouseClick(button_, Qt::LeftButton, {}, kInside);
  EXPECT_EQ(clicks_, 0);
  EXPECT_TRUE(form_.TakeNotices().empty());
  EXPECT_TRUE(form_.edit()->hasFocus());
  EXPECT_EQ(Shown(), kDisabled);
}

TEST_F(ButtonTest, EmptyDisabledPathShowsNormalAndLoadedPicturesAreKept) {
  button_->SetBitmaps(QString(), down_, normal_, over_);
  // A second set of files only fills slots still empty.
  const QString other = WritePicture(dir_, "other.bmp", 0xFF123456, 20, 10);
  button_->SetBitmaps(other, other, other, other);
  button_->setEnabled(false);
  EXPECT_EQ(Shown(), kNormal);
  button_->setEnabled(true);
  form_.edit()->setFocus();
  EXPECT_EQ(Shown(), kNormal);
}

TEST_F(ButtonTest, ShowStateImageDrawsOnceAndSkipsDisabledButtons) {
  button_->SetBitmaps(disabled_, down_, normal_, over_);
  form_.edit()->setFocus();
  EXPECT_EQ(Shown(), kNormal);
  button_->ShowStateImage(2);
  EXPECT_EQ(Shown(), kOver);
  EXPECT_EQ(button_->state(), SkinButton::kNormal);
  button_->update();
  EXPECT_EQ(Shown(), kNormal) << "a later repaint returns to the state's picture";

  button_->setEnabled(false);
  EXPECT_EQ(Shown(), kDisabled);
  button_->ShowStateImage(1);
  EXPECT_EQ(Shown(), kDisabled);
}

TEST_F(ButtonTest, MissingPictureLeavesThePreviousOneShown) {
  button_->SetBitmaps(disabled_, dir_.filePath("missing.bmp"), normal_, over_);
  form_.edit()->setFocus();
  EXPECT_EQ(Shown(), kNormal);
  QTest::mousePress(button_, Qt::LeftButton, {}, kInside);
  EXPECT_EQ(Shown(), kNormal);
  QTest::mouseRelease(button_, Qt::LeftButton, {}, kInside);
  EXPECT_EQ(clicks_, 1);
}

// However the button was lit when it is disabled (hovered, so holding the focus; clicked by a
// command that disables it; marked by the group highlight), it shows its disabled picture at
// once, a highlight asked for before its next paint is not drawn, and its focus goes to the
// form rather than lighting up the next button of the focus chain.
TEST_F(ButtonTest, DisablingEndsEveryLitLook) {
  enum class Lit { kHovered, kClickedByItsOwnCommand, kHighlighted };
  button_->SetBitmaps(disabled_, down_, normal_, over_);
  auto* next = new SkinButton(kId + 1, &form_);  // after button_ in the focus chain
  next->setGeometry(60, 20, 20, 10);
  next->SetBitmaps(disabled_, down_, normal_, over_);
  next->show();
  auto hover = [this] {  // two points: a move to where the pointer already is is no move
    QTest::mouseMove(button_, kInside + QPoint(3, 1));
    QTest::mouseMove(button_, kInside);
  };
  QMetaObject::Connection disableOnClick;
  for (Lit lit : {Lit::kHovered, Lit::kClickedByItsOwnCommand, Lit::kHighlighted}) {
    SCOPED_TRACE(static_cast<int>(lit));
    button_->setEnabled(true);
    form_.edit()->setFocus();
    ASSERT_EQ(Shown(), kNormal);
    switch (lit) {
      case Lit::kHovered:
        hover();
        ASSERT_EQ(Shown(), kOver);
        button_->setEnabled(false);
        break;
      case Lit::kClickedByItsOwnCommand:
        disableOnClick = QObject::connect(button_, &QAbstractButton::clicked, [this] { button_->setEnabled(false); });
        hover();
        QTest::mouseClick(button_, Qt::LeftButton, {}, kInside);
        QObject::disconnect(disableOnClick);
        break;
      case Lit::kHighlighted:
        button_->ShowStateImage(SkinButton::kOver);
        button_->setEnabled(false);
        break;
    }
    ASSERT_FALSE(button_->isEnabled());
    // The form's group highlight runs before the button's next paint.
    button_->ShowStateImage(SkinButton::kOver);
    button_->ShowStateImage(SkinButton::kNormal);
    EXPECT_EQ(Shown(), kDisabled);
    EXPECT_EQ(button_->state(), SkinButton::kDisabled);
    EXPECT_FALSE(button_->hasFocus());
    EXPECT_FALSE(next->hasFocus());
    EXPECT_EQ(ScreenPixel(next, kInside), kNormal);
    form_.TakeNotices();
  }
  // The mouse still over it, a button enabled again shows normal until the mouse moves.
  button_->setEnabled(true);
  EXPECT_EQ(Shown(), kNormal);
}

}  // namespace
}  // namespace orvix::test
