// The viewer's motion search on the offscreen platform against the simulator's events scene:
// Ctrl+M asks for the span and the camera; the search finds the scripted event and lists it
// with its picture; choosing it, N and Shift+N show an event's start, paused; a search
// cancelled midway lists what it found up to then; nothing of the search stays behind.

#include <QDateTimeEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QSpinBox>

#include "tests/viewer/viewer_fixture.h"
#include "tools/recorder/recorder_time.h"
#include "wire/calendar.h"

namespace orvix::test {
namespace {

using std::chrono::milliseconds;

class ViewerMotion : public ViewerTest {
 protected:
  // The recording from 11:45:36 to 12:00:00 of the events scene, not growing meanwhile.
  void StartInSearchMode() {
    recorder::RecorderOptions o = Recorder16();
    o.scene = recorder::Scene::kEvents;
    o.clockStart = recorder::ParseMoment("2026-01-10T12:00:00");
    o.recordingDays = 0.01;
    o.rangeRefreshSeconds = 3600;
    StartViewer(o);
    ConnectWith("1234");
    ASSERT_TRUE(WaitForPictures(3));
    Click(control::kSearch);
    ASSERT_TRUE(PumpUntil([&] { return Enabled(control::kSearchTime); }));
  }
  // Camera 1's scripted events in the recording's first half.
  std::vector<recorder::MotionEvent> CameraOneEvents() const {
    std::vector<recorder::MotionEvent> events;
    for (const recorder::MotionEvent& e : recorder_->events().EventsBetween(
             *recorder::ParseMoment("2026-01-10T11:46:00"), *recorder::ParseMoment("2026-01-10T11:52:30"))) {
      if (e.channel == 1) events.push_back(e);
    }
    return events;
  }
  template <typename T>
  T* Child() {
    for (QObject* o : view().findChildren<QObject*>()) {
      if (auto* found = dynamic_cast<T*>(o)) return found;
    }
    return nullptr;
  }
  bool SearchEnded() {
    return PumpUntil([&] { return !view().motion().Running(); }, milliseconds(60000)) &&
           PumpUntil([&] { return Enabled(control::kPlay); });
  }
  int64_t ShownSecond() { return SecondsFromRecord(view().ShownMoment()); }
};

TEST_F(ViewerMotion, TheScriptedEventIsFoundListedAndShownPaused) {
  StartInSearchMode();
  const std::vector<recorder::MotionEvent> truth = CameraOneEvents();
  ASSERT_FALSE(truth.empty());
  const recorder::MotionEvent& event = truth.front();

  // Ctrl+M asks, proposing ten minutes from the moment shown; the span around the event.
  QTest::keyClick(&view(), Qt::Key_M, Qt::ControlModifier);
  auto* dialog = Child<MotionDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Answers()->seconds, 600);
  const DateTimeRecord from = RecordFromSeconds(static_cast<uint32_t>(event.startMs / 1000 - 15));
  dialog->findChild<QDateTimeEdit*>()->setDateTime(
      QDateTime(QDate(from.year, from.month, from.day), QTime(from.hour, from.minute, from.second), Qt::UTC));
  dialog->findChild<QSpinBox*>()->setValue(static_cast<int>(event.endMs / 1000 - event.startMs / 1000 + 25));
  dialog->accept();
  ASSERT_TRUE(view().motion().Running());
  ASSERT_NE(view().motion().progress(), nullptr);
  ASSERT_TRUE(SearchEnded());

  const auto& found = view().motion().events();
  ASSERT_FALSE(found.empty()) << view().motion().LastOutcome().toStdString();
  EXPECT_LE(std::abs(found.front().event.startMs - event.startMs), 1000);
  EXPECT_FALSE(found.front().thumbnail.isNull());
  MotionResultsDialog* results = view().motion().results();
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(results->list()->count(), static_cast<int>(found.size()));

  // Choosing it shows its start, paused.
  emit results->list()->itemClicked(results->list()->item(0));
  ASSERT_TRUE(PumpUntil([&] { return ShownSecond() == found.front().event.startMs / 1000; }, milliseconds(10000)));
  EXPECT_FALSE(view().control().PlaybackRunning());
  // Shift+N from there has nothing before it; N from before the span's start finds it again.
  QTest::keyClick(&view(), Qt::Key_N, Qt::ShiftModifier);
  PumpFor(milliseconds(300));
  EXPECT_EQ(ShownSecond(), found.front().event.startMs / 1000);
  view().GoToMoment(from);
  ASSERT_TRUE(PumpUntil([&] { return ShownSecond() == SecondsFromRecord(from); }, milliseconds(10000)));
  QTest::keyClick(&view(), Qt::Key_N);
  ASSERT_TRUE(PumpUntil([&] { return ShownSecond() == found.front().event.startMs / 1000; }, milliseconds(10000)));
  EXPECT_FALSE(view().control().PlaybackRunning());
}

TEST_F(ViewerMotion, ACancelledSearchListsWhatItFoundAndLeavesTheFormAsItWas) {
  StartInSearchMode();
  MotionAnswers answers;
  answers.from = {2026, 1, 6, 10, 11, 46, 0, 0};
  answers.seconds = 360;
  ASSERT_TRUE(view().motion().StartSearch(answers));
  EXPECT_FALSE(view().motion().StartSearch(answers));  // one at a time
  PumpFor(milliseconds(1500));
  ASSERT_TRUE(view().motion().Running()) << view().motion().LastOutcome().toStdString() << " / " << Status().toStdString();
  emit view().motion().progress()->canceled();  // as its Cancel button does
  ASSERT_TRUE(SearchEnded());
  EXPECT_TRUE(view().motion().LastOutcome().contains("stopped early: cancelled"))
      << view().motion().LastOutcome().toStdString();
  ASSERT_NE(view().motion().results(), nullptr);
  // The pictures are shown again: the decode thread has no tap left.
  const uint64_t pictures = view().session().decoder().Totals().pictures;
  Click(control::kPlay);
  ASSERT_TRUE(PumpUntil([&] { return view().session().decoder().Totals().pictures > pictures + 10; }));
}

TEST_F(ViewerMotion, ACtrlDragOnACameraDrawsTheRegionTheSearchProposes) {
  StartInSearchMode();
  QWidget* window = view().display().Window();
  ASSERT_NE(window, nullptr);
  const QRect pane = view().display().PaneRectOf(1);  // the upper right camera
  ASSERT_FALSE(pane.isEmpty());
  const QPoint from = pane.topLeft() + QPoint(pane.width() / 4, pane.height() / 2);
  const QPoint to = pane.topLeft() + QPoint(pane.width() * 3 / 4, pane.height());  // past its bottom: cut
  QTest::mousePress(window, Qt::LeftButton, Qt::ControlModifier, from);
  QTest::mouseMove(window, to);
  QTest::mouseRelease(window, Qt::LeftButton, Qt::ControlModifier, to);
  auto* dialog = Child<MotionDialog>();
  ASSERT_NE(dialog, nullptr);
  const std::optional<MotionAnswers> a = dialog->Answers();
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->camera, 1);
  ASSERT_TRUE(a->region.shares);
  EXPECT_NEAR(a->region.x, 0.25, 0.01);
  EXPECT_NEAR(a->region.y, 0.5, 0.01);
  EXPECT_NEAR(a->region.width, 0.5, 0.01);
  EXPECT_NEAR(a->region.height, 0.5, 0.01);
  dialog->reject();
  // A plain drag draws nothing.
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
  PumpFor(milliseconds(100));
  EXPECT_EQ(Child<MotionDialog>(), nullptr);
}

}  // namespace
}  // namespace orvix::test
