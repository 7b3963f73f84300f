// Video export from the viewer on the offscreen platform against the simulator: a span
// exported from search mode is in the file and the form is left paused at its last moment; a
// file already there is replaced only when the save dialog asked about it; an export plays
// none of its sound and leaves the audio box as it was; a cancelled export leaves no file;
// Ctrl+R records the live stream into a file a player opens.

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QSpinBox>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>

#include "tests/support/audio_sink.h"
#include "tests/support/exported_video.h"
#include "tests/viewer/viewer_fixture.h"
#include "tools/recorder/recorder_time.h"

namespace orvix::test {
namespace {

using std::chrono::milliseconds;

class ViewerExport : public ViewerTest {
 protected:
  // The form closes its sound output before the sink goes.
  void TearDown() override { frame_.reset(); }

  // The recording from 11:45:36 to 12:00:00, not growing while the test runs.
  void StartInSearchMode(bool audio = false) {
    recorder::RecorderOptions o = Recorder16();
    o.clockStart = recorder::ParseMoment("2026-01-10T12:00:00");
    o.recordingDays = 0.01;
    o.rangeRefreshSeconds = 3600;
    o.audio = audio;
    StartViewer(o);
    ConnectWith("1234");
    ASSERT_TRUE(WaitForPictures(3));
    Click(control::kSearch);
    ASSERT_TRUE(PumpUntil([&] { return Enabled(control::kSearchTime); }));
  }
  static ExportAnswers Span(int seconds, const QString& path) {
    ExportAnswers a;
    a.from = {2026, 1, 6, 10, 11, 50, 0, 0};
    a.seconds = seconds;
    a.path = path;
    return a;
  }
  // Ctrl+E with two seconds from `minute` past 11; `answer` fills in the file; OK; the
  // export's outcome. Each export starts minutes away from where the last one left the form,
  // clear of the pictures it still shows there.
  std::string ExportThroughTheDialog(int minute, const std::function<void(ExportDialog&)>& answer) {
    QTest::keyClick(&view(), Qt::Key_E, Qt::ControlModifier);
    auto* dialog = view().findChild<ExportDialog*>();
    if (dialog == nullptr) return "no dialog";
    dialog->findChild<QDateTimeEdit*>()->setDateTime(QDateTime(QDate(2026, 1, 10), QTime(11, minute, 0), Qt::UTC));
    dialog->findChild<QSpinBox*>()->setValue(2);
    answer(*dialog);
    dialog->accept();
    if (!PumpUntil([&] { return !view().exports().ExportRunning(); }, milliseconds(30000))) return "still running";
    // Paused at the export's end again, ready for the next.
    if (!PumpUntil([&] { return Enabled(control::kPlay); })) return "not paused";
    return view().exports().LastExportOutcome().toStdString();
  }
  static QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  test::SinkDevice sink_;
};

TEST_F(ViewerExport, ASpanFromSearchModeIsWrittenAndTheFormIsLeftPausedAtItsEnd) {
  StartInSearchMode();
  const QString path = settingsDir_.filePath("movies/clip.mp4");
  // Ctrl+E asks: a minute from the moment shown, the group as shown, a file in Movies/Orvix.
  QTest::keyClick(&view(), Qt::Key_E, Qt::ControlModifier);
  auto* dialog = view().findChild<ExportDialog*>();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->isVisible());
  const ExportAnswers proposed = dialog->Answers();
  EXPECT_EQ(proposed.seconds, 60);
  EXPECT_EQ(proposed.camera, -1);
  ASSERT_TRUE(view().display().LastFrameTime());
  EXPECT_EQ(DisplayManager::StampText(proposed.from), DisplayManager::StampText(*view().display().LastFrameTime()));
  EXPECT_TRUE(proposed.path.startsWith(FormExport::DefaultExportFolder() + "/orvix-export-")) << proposed.path.toStdString();
  dialog->findChild<QDateTimeEdit*>()->setDateTime(QDateTime(QDate(2026, 1, 10), QTime(11, 50, 0), Qt::UTC));
  dialog->findChild<QSpinBox*>()->setValue(5);
  dialog->findChild<QLineEdit*>()->setText(path);
  dialog->accept();
  ASSERT_TRUE(view().exports().ExportRunning());
  EXPECT_FALSE(view().exports().StartExport(Span(5, path))) << "one export at a time";
  ASSERT_TRUE(view().exports().ExportProgress() != nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !view().exports().ExportRunning(); }, milliseconds(30000)));
  EXPECT_EQ(view().exports().LastExportOutcome(), path);
  EXPECT_EQ(Status(), "EXPORT DONE");

  const ExportedVideo v = ReadExportedVideo(path.toStdString());
  ASSERT_TRUE(v.opened);
  EXPECT_EQ(v.width, 704);
  EXPECT_EQ(v.times.size(), 150u);
  const auto first = v.Marker(v.first, 0), last = v.Marker(v.last, 3);
  ASSERT_TRUE(first && last);
  EXPECT_EQ(first->seconds, static_cast<uint32_t>(*recorder::ParseMoment("2026-01-10T11:50:00")));
  EXPECT_EQ(last->seconds, static_cast<uint32_t>(*recorder::ParseMoment("2026-01-10T11:50:04")));
  EXPECT_EQ(last->channel, 4u);

  // Paused in search mode at the last moment exported, ready to play on from there.
  ASSERT_TRUE(PumpUntil([&] { return Enabled(control::kPlay); }));
  EXPECT_EQ(view().State().streamMode.load(), kStreamSearch);
  EXPECT_FALSE(view().State().playbackRunning.load());
  EXPECT_EQ(Text(control::kMinuteEdit) + ":" + Text(control::kSecondEdit), "50:4");
  EXPECT_EQ(QDir(settingsDir_.filePath("movies")).entryList(QDir::Files), QStringList{"clip.mp4"});
}

// A typed name of a file already there leaves that file alone: the export takes the next free
// name. Chosen with Browse..., whose save dialog asks before replacing, it is replaced.
TEST_F(ViewerExport, AnExistingFileIsReplacedOnlyWhenTheSaveDialogAskedAboutIt) {
  StartInSearchMode();
  const QString movies = settingsDir_.filePath("movies");
  ASSERT_TRUE(QDir().mkpath(movies));
  const QString path = movies + "/clip.mp4";
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the operator's own file");
  }
  EXPECT_EQ(ExportThroughTheDialog(50, [&](ExportDialog& d) { d.findChild<QLineEdit*>()->setText(path); }),
            (movies + "/clip-1.mp4").toStdString());
  EXPECT_EQ(Contents(path), "the operator's own file");
  EXPECT_TRUE(ReadExportedVideo((movies + "/clip-1.mp4").toStdString()).opened);

  EXPECT_EQ(ExportThroughTheDialog(55, [&](ExportDialog& d) {
              d.SetSaveFileChooser([&](QWidget*, const QString&, const QString&, const QString&,
                                       QFileDialog::Options) { return path; });
              QPushButton* browse = nullptr;
              for (QPushButton* b : d.findChildren<QPushButton*>()) browse = b->text() == "Browse..." ? b : browse;
              ASSERT_NE(browse, nullptr);
              QTest::mouseClick(browse, Qt::LeftButton);
            }),
            path.toStdString());
  const ExportedVideo replaced = ReadExportedVideo(path.toStdString());
  ASSERT_TRUE(replaced.opened);
  EXPECT_EQ(replaced.times.size(), 60u);
  EXPECT_EQ(QDir(movies).entryList(QDir::Files), (QStringList{"clip-1.mp4", "clip.mp4"}));
}

// An export plays the span faster than real time: its sound records come, none is played, and
// the audio box stays ticked. Playing on at real time afterwards is heard.
TEST_F(ViewerExport, AnExportPlaysNoSoundAndLeavesTheAudioBoxAsItWas) {
  audioDevice_ = &sink_;
  StartInSearchMode(true);
  ASSERT_TRUE(view().State().audioEnabled.load());
  Session& session = view().session();
  const auto played = [&] { return sink_.Bytes() + session.audio().output().HeldBytes(); };
  const QString path = settingsDir_.filePath("movies/quiet.mp4");
  ASSERT_TRUE(view().exports().StartExport(Span(5, path)));
  const size_t atStart = played();
  const uint64_t records = session.decoder().Totals().audioRecords;
  ASSERT_TRUE(PumpUntil([&] { return !view().exports().ExportRunning(); }, milliseconds(30000)));
  ASSERT_EQ(view().exports().LastExportOutcome(), path);
  EXPECT_GE(session.decoder().Totals().audioRecords, records + 100) << "the span's sound came";
  EXPECT_EQ(played(), atStart);
  EXPECT_TRUE(view().State().audioEnabled.load());
  auto* box = qobject_cast<QCheckBox*>(view().Control(control::kAudioCheck));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isChecked());

  ASSERT_TRUE(PumpUntil([&] { return Enabled(control::kPlay); }));
  Click(control::kPlay);
  EXPECT_TRUE(PumpUntil([&] { return played() > atStart; }, milliseconds(10000))) << "real time is heard";
}

TEST_F(ViewerExport, CancelLeavesNoFile) {
  StartInSearchMode();
  const QString path = settingsDir_.filePath("movies/long.mp4");
  ASSERT_TRUE(view().exports().StartExport(Span(120, path)));
  ASSERT_TRUE(PumpUntil([&] { return view().exports().ExportProgress() && view().exports().ExportProgress()->value() > 0; },
                        milliseconds(20000)));
  emit view().exports().ExportProgress()->canceled();  // as its Cancel button does
  ASSERT_TRUE(PumpUntil([&] { return !view().exports().ExportRunning(); }, milliseconds(10000)));
  EXPECT_EQ(view().exports().LastExportOutcome(), "cancelled");
  EXPECT_TRUE(QDir(settingsDir_.filePath("movies")).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(PumpUntil([&] { return Enabled(control::kPlay); }));
}

TEST_F(ViewerExport, CtrlRRecordsTheLiveStreamWithTheRecMarkShown) {
  QStandardPaths::setTestModeEnabled(true);
  StartViewer();
  ConnectWith("1234");
  ASSERT_TRUE(WaitForPictures(3));
  QTest::keyClick(&view(), Qt::Key_R, Qt::ControlModifier);
  ASSERT_TRUE(view().exports().LiveRecording());
  ASSERT_NE(view().exports().RecordingMark(), nullptr);
  EXPECT_TRUE(view().exports().RecordingMark()->isVisible());
  EXPECT_EQ(view().exports().RecordingMark()->text(), "REC");
  PumpFor(milliseconds(2000));
  QTest::keyClick(&view(), Qt::Key_R, Qt::ControlModifier);
  EXPECT_FALSE(view().exports().LiveRecording());
  EXPECT_FALSE(view().exports().RecordingMark()->isVisible());
  ASSERT_TRUE(PumpUntil([&] { return !view().exports().ExportRunning(); }, milliseconds(10000)));
  const QString path = view().exports().LastExportOutcome();
  ASSERT_TRUE(path.startsWith(FormExport::DefaultExportFolder())) << path.toStdString();
  const ExportedVideo v = ReadExportedVideo(path.toStdString());
  QFile::remove(path);
  ASSERT_TRUE(v.opened);
  EXPECT_EQ(v.codec, AV_CODEC_ID_H264);
  EXPECT_GT(v.times.size(), 30u);
  EXPECT_NEAR(v.duration, static_cast<double>(v.times.size()) * 3003 / 90000, 0.1);
  const auto marker = v.Marker(v.first, 0);
  ASSERT_TRUE(marker);
  EXPECT_FALSE(marker->recorded) << "a live picture";
}

}  // namespace
}  // namespace orvix::test
