// The form under the operator's hands: what the channel buttons show once disabled, where a
// press on the video goes, and the debug key typed with and without Shift.

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QScreen>

#include "ui/status_texts.h"
#include "tests/viewer/viewer_fixture.h"
#include "ui/skin_button.h"

namespace orvix::test {
namespace {

using std::chrono::milliseconds;

// The pixels the screen shows of a control, after the paints pending.
QImage OnScreen(QWidget* control) {
  QApplication::processEvents();
  QWidget* window = control->window();
  const QPoint at = control->mapTo(window, QPoint(0, 0));
  return window->screen()
      ->grabWindow(window->winId(), at.x(), at.y(), control->width(), control->height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// How many pixels of a skin picture, other than its magenta ones, the control does not show.
int PixelsNotShown(QWidget* control, const QString& pictureFile) {
  const QImage picture = QImage(pictureFile).convertToFormat(QImage::Format_RGB32);
  const QImage shown = OnScreen(control);
  if (picture.isNull() || shown.size() != picture.size()) return -1;
  int differing = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb p = picture.pixel(x, y) & 0xFFFFFF;
      if (p != 0xFF00FF && p != (shown.pixel(x, y) & 0xFFFFFF)) ++differing;
    }
  }
  return differing;
}

class FormInputTest : public ViewerTest {
 protected:
  // As the operator does it: the mouse comes over the control, clicks it and moves on it, so
  // the form's hover and press notices run around the command.
  void Operate(int id) {
    QWidget* w = view().Control(id);
    ASSERT_NE(w, nullptr) << id;
    QTest::mouseMove(w, w->rect().center() - QPoint(4, 0));
    QTest::mouseMove(w, w->rect().center());
    Click(id);
    QTest::mouseMove(w, w->rect().center() + QPoint(3, 1));
    PumpFor(milliseconds(20));
  }

  // The skinned buttons that show their over picture.
  std::vector<int> LitButtons() {
    std::vector<int> lit;
    for (int n = 1; n <= 16; ++n) {
      if (PixelsNotShown(view().Control(n), Picture(QStringLiteral("ch%1_ovr.bmp").arg(n))) == 0) lit.push_back(n);
    }
    for (const skin::SkinnedButton& b : skin::kButtons) {
      const QString stem = QString::fromLatin1(b.stem.data(), static_cast<qsizetype>(b.stem.size()));
      if (PixelsNotShown(view().Control(b.id), Picture(stem + QStringLiteral("_ovr.bmp"))) == 0) lit.push_back(b.id);
    }
    return lit;
  }

  QString Picture(const QString& name) const {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/img/") + name;
  }
};

// Freeze with the second group chosen disables channel button 1 among others; the highlight of
// the button just pressed ran before the disabled button's next paint and drew it lit, and every
// later hover lit it again. The sequence goes on through search and playback.
TEST_F(FormInputTest, DisabledChannelButtonsShowTheirDisabledPictureAndNeverHoldFocus) {
  StartViewer();
  ConnectWith("1234");
  ASSERT_EQ(Status(), status::kConnectionSuccess);
  ASSERT_TRUE(PumpUntil([&] { return Enabled(16); }));
  Operate(5);  // group 1: channels 5 to 8
  ASSERT_EQ(view().control().channelGroup(), 1u);

  const struct {
    const char* step;
    int id;
  } steps[] = {{"Freeze", control::kFreeze},         {"Search", control::kSearch},
               {"Search Time", control::kSearchTime}, {"Play", control::kPlay},
               {"Pause", control::kPause},           {"Split 4", control::kSplit4}};
  int disabledSeen = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    if (s.id == control::kPlay) {
      ASSERT_TRUE(PumpUntil([&] { return Enabled(control::kPlay); }, milliseconds(10000)));
    }
    Operate(s.id);
    // Only the button under the mouse may look hovered: a focus handed on by Qt when the
    // pressed button disabled itself lit the next button of the focus chain.
    for (int id : LitButtons()) EXPECT_EQ(id, s.id) << "button " << id << " looks hovered";
    // The group highlight runs again for hovers elsewhere on the form and over the group.
    for (int over : {control::kExit, 6}) {
      QWidget* w = view().Control(over);
      QTest::mouseMove(w, w->rect().center() + QPoint(1, 0));
      QTest::mouseMove(w, w->rect().center());
    }
    PumpFor(milliseconds(20));
    for (int n = 1; n <= 16; ++n) {
      if (Enabled(n)) continue;
      ++disabledSeen;
      EXPECT_EQ(PixelsNotShown(view().Control(n), Picture(QStringLiteral("ch%1_dis.bmp").arg(n))), 0)
          << "disabled channel button " << n << " is not drawn with its disabled picture";
    }
    QWidget* focused = QApplication::focusWidget();
    EXPECT_TRUE(focused == nullptr || focused->isEnabled())
        << "focus on disabled " << qPrintable(focused->objectName());
  }
  EXPECT_GT(disabledSeen, 40) << "the steps disable most channel buttons along the way";
}

// Counts the mouse presses that reach a widget, its own and those its children hand on.
class PressCounter : public QObject {
 public:
  explicit PressCounter(QWidget* watched) { watched->installEventFilter(this); }
  int presses = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) ++presses;
    return false;
  }
};

// A press on the form's background drags the window (the form's press handler starts the
// move); one on the video is the display's own and never reaches the form.
TEST_F(FormInputTest, OnlyTheBackgroundTakesPressesThatDragTheWindow) {
  StartViewer();
  QWidget* display = view().display().Window();
  ASSERT_NE(display, nullptr);
  PressCounter form(&view());
  const QPoint video = display->rect().center();
  QTest::mouseClick(display, Qt::LeftButton, {}, video);
  QTest::mouseDClick(display, Qt::LeftButton, {}, video);
  QTest::mousePress(display, Qt::LeftButton, {}, video + QPoint(50, 30));
  QTest::mouseMove(display, video + QPoint(120, 60));
  QTest::mouseRelease(display, Qt::LeftButton, {}, video + QPoint(120, 60));
  EXPECT_EQ(form.presses, 0) << "a press on the video reached the form and moved the window";

  const QPoint background(400, 20);  // above the video, left of the version text
  ASSERT_EQ(view().childAt(background), nullptr);
  QTest::mouseClick(&view(), Qt::LeftButton, {}, background);
  EXPECT_EQ(form.presses, 1);
}

// The debug key is the key left of 1 with or without Shift: either way it asks, switches, and
// types nothing into the edit that has the focus, nor do the repeats of a held key.
TEST_F(FormInputTest, DebugKeyWithOrWithoutShiftSwitchesAndNeverTypes) {
  StartViewer();
  ConnectWith("1234");
  ASSERT_EQ(Status(), status::kConnectionSuccess);
  auto* edit = qobject_cast<QLineEdit*>(view().Control(control::kIdEdit));
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
  } keys[] = {{"`", Qt::Key_QuoteLeft, Qt::NoModifier, "`"},
              {"Shift+` (~)", Qt::Key_AsciiTilde, Qt::ShiftModifier, "~"}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    edit->setText(QStringLiteral("admin"));
    edit->setFocus();
    QString asked;
    QTimer::singleShot(100, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        asked = box->text();
        box->button(QMessageBox::Yes)->click();
      }
    });
    QTest::keyClick(edit, k.key, k.modifiers);
    EXPECT_EQ(asked, "Debug On?");
    EXPECT_TRUE(view().control().debugMode());
    // Held down: the repeats neither switch nor type.
    for (int i = 0; i < 3; ++i) {
      QKeyEvent repeat(QEvent::KeyPress, k.key, k.modifiers, QString::fromLatin1(k.text), true);
      QApplication::sendEvent(edit, &repeat);
    }
    QTest::keyRelease(edit, k.key, k.modifiers);
    EXPECT_TRUE(view().control().debugMode());
    QTest::keyClick(edit, k.key, k.modifiers);  // off again, without asking
    EXPECT_FALSE(view().control().debugMode());
    EXPECT_EQ(edit->text(), "admin") << "the key reached the edit";
  }
}

}  // namespace
}  // namespace orvix::test
