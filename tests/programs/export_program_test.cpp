// orvix-export against the simulator over loopback: the MP4 file it writes as a player reads
// it (codec, size, picture count, duration, metadata), the simulator's markers in its first
// and last pictures, the recording's gap kept in its time stamps, the end of the recording
// ending a span that runs past it, and the failures that leave no file.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/programs/program_run.h"
#include "tests/support/exported_video.h"
#include "tools/recorder/in_process_recorder.h"
#include "tools/recorder/recorder_time.h"
#include "wire/error_codes.h"

namespace orvix::test {
namespace {

// The recording runs from 11:45:36 to 12:00:00 with its gap from 11:52:48 to 11:53:31, and
// does not grow while the tests run.
recorder::RecorderOptions ExportRecorder() {
  // Port 0 here, with the real port read back later through port(); clockStart is the recording's
  // end and recordingDays its length: 0.01 days is 864 s, or 14 min 24 s, so the recording starts
  // at 11:45:36.
  recorder::RecorderOptions o;
  o.port = 0;
  o.quiet = true;
  o.gopFrames = 30;
  o.clockStart = recorder::ParseMoment("2026-01-10T12:00:00");
  o.recordingDays = 0.01;
  o.rangeRefreshSeconds = 3600;
  return o;
}

// One picture's length, 3003 ticks of a 90 kHz clock or about 33.4 ms; exported durations are
// checked to within it.
constexpr double kFrame = 3003.0 / 90000.0;

int64_t At(const char* moment) { return *recorder::ParseMoment(moment); }

class ExportProgram : public ::testing::Test {
 protected:
  // One recorder serves all tests of the suite, while each test gets its own dir_, so the file
  // lists a test checks hold only its own output.
  static void SetUpTestSuite() { recorder_ = new recorder::InProcessRecorder(ExportRecorder()); }
  static void TearDownTestSuite() {
    delete recorder_;
    recorder_ = nullptr;
  }

  ProgramRun Export(const char* from, const char* to, QStringList more, const QString& out) {
    QStringList args{"127.0.0.1", QString::number(recorder_->port()), "--user", "admin",
                     "--from", from, "--to", to, "--out", out};
    // The password goes in through the environment, not the argument list; more adds a test's own
    // options after --out.
    return RunProgram(ORVIX_EXPORT_PROGRAM, args << more, 60000, {"ORVIX_PASSWORD=1234"});
  }

  static recorder::InProcessRecorder* recorder_;
  QTemporaryDir dir_;
};
recorder::InProcessRecorder* ExportProgram::recorder_ = nullptr;

TEST_F(ExportProgram, TwentySecondsOfTheGroupAsAPlayerReadsThem) {
  ASSERT_TRUE(recorder_->listening());
  const QString out = dir_.filePath("group.mp4");
  const ProgramRun run = Export("2026-01-10 11:50:00", "2026-01-10 11:50:20", {}, out);
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  // Twenty seconds at 30 pictures a second give 600 pictures, and 600 pictures of 3003/90000 s
  // each make the reported 20.02 s.
  EXPECT_TRUE(run.out.startsWith("wrote " + out + ": 600 pictures, 20.02 s, ")) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains("x real time")) << run.out.toStdString();
  // Only group.mp4 is left in the folder, with no temporary file beside it.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"group.mp4"});

  const ExportedVideo v = ReadExportedVideo(out.toStdString());
  ASSERT_TRUE(v.opened);
  EXPECT_EQ(v.codec, AV_CODEC_ID_H264);
  EXPECT_EQ(v.width, 704);
  EXPECT_EQ(v.height, 480);
  EXPECT_EQ(v.times.size(), 600u);
  EXPECT_NEAR(v.duration, 20.0, kFrame);
  EXPECT_EQ(v.title, "Camera 01, Camera 02, Camera 03, Camera 04");
  EXPECT_EQ(v.creationTime.substr(0, 19), "2026-01-10T11:50:00");
  // All four cameras' markers appear in the combined picture; the first picture carries the span's
  // start second and the last its final whole second, 19 s later.
  for (int slot = 0; slot < 4; ++slot) {
    SCOPED_TRACE(slot);
    const auto first = v.Marker(v.first, slot);
    const auto last = v.Marker(v.last, slot);
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->channel, static_cast<uint32_t>(slot + 1));
    EXPECT_TRUE(first->recorded);
    EXPECT_EQ(first->seconds, static_cast<uint32_t>(At("2026-01-10T11:50:00")));
    EXPECT_EQ(last->seconds, static_cast<uint32_t>(At("2026-01-10T11:50:19")));
  }
}

TEST_F(ExportProgram, OneCameraAtItsOwnSizeAndTheStampBurnedInUnlessLeftOut) {
  const QString stamped = dir_.filePath("camera.mp4"), plain = dir_.filePath("plain.mp4");
  const ProgramRun a = Export("2026-01-10 11:48:00", "2026-01-10 11:48:02", {"--channel", "6"}, stamped);
  const ProgramRun b = Export("2026-01-10 11:48:00", "2026-01-10 11:48:02", {"--channel", "6", "--no-stamp"}, plain);
  ASSERT_EQ(a.status, 0) << a.err.toStdString();
  ASSERT_EQ(b.status, 0) << b.err.toStdString();
  const ExportedVideo v = ReadExportedVideo(stamped.toStdString());
  const ExportedVideo w = ReadExportedVideo(plain.toStdString());
  // One camera exports at 352 by 240, half of each side of the four-camera 704 by 480 picture.
  EXPECT_EQ(v.width, 352);
  EXPECT_EQ(v.height, 240);
  EXPECT_EQ(v.title, "Camera 06");
  const auto marker = v.Marker(v.first, -1);
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->channel, 6u);
  EXPECT_EQ(marker->seconds, static_cast<uint32_t>(At("2026-01-10T11:48:00")));

  // The two files differ where the stamp is written (the bottom rows' centre), hardly elsewhere.
  ASSERT_EQ(v.first.size(), w.first.size());
  // Mean absolute difference per pixel between the two files' first pictures over rows top..bottom
  // and columns left..right, ends excluded; both files cover the same two seconds, so only the
  // stamp should set them apart.
  const auto difference = [&](int top, int bottom, int left, int right) {
    int64_t sum = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        const size_t i = static_cast<size_t>(y) * v.width + x;
        sum += std::abs(int{v.first[i]} - int{w.first[i]});
      }
    }
    return static_cast<double>(sum) / ((bottom - top) * (right - left));
  };
  // Rows 226 to 237 and columns 100 to 251 of the 240-row picture hold the stamp and must differ
  // by over 20 on average; the top 200 rows across the full width must differ by under 3.
  EXPECT_GT(difference(226, 238, 100, 252), 20.0);
  EXPECT_LT(difference(0, 200, 0, 352), 3.0);
}

TEST_F(ExportProgram, TheRecordingsGapStaysInTheTimeStampsAndItsEndEndsTheSpan) {
  const QString gap = dir_.filePath("gap.mp4");
  const ProgramRun across = Export("2026-01-10 11:52:40", "2026-01-10 11:53:40", {}, gap);
  ASSERT_EQ(across.status, 0) << across.err.toStdString();
  const ExportedVideo g = ReadExportedVideo(gap.toStdString());
  // 8 s before the gap and 9 s after it; the 43 s without recording between them.
  EXPECT_EQ(g.times.size(), 17u * 30u);
  EXPECT_NEAR(g.duration, 60.0, kFrame);
  // The largest step between time stamps is the 43 s from 11:52:48 to 11:53:31, allowed two
  // pictures either way.
  EXPECT_NEAR(g.LargestStep(), 43.0, 2 * kFrame);

  const QString end = dir_.filePath("end.mp4");
  // The span runs half an hour past the recording's end at 12:00:00, yet the export succeeds and
  // stops there: 11:59:55 through 12:00:00 inclusive is six seconds of 30 pictures, 180 in all.
  const ProgramRun past = Export("2026-01-10 11:59:55", "2026-01-10 12:30:00", {}, end);
  ASSERT_EQ(past.status, 0) << past.err.toStdString();
  const ExportedVideo e = ReadExportedVideo(end.toStdString());
  const auto last = e.Marker(e.last, 0);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->seconds, static_cast<uint32_t>(At("2026-01-10T12:00:00")));
  EXPECT_EQ(e.times.size(), 6u * 30u);
}

TEST_F(ExportProgram, FailuresLeaveNoFileUnderTheFinalName) {
  const QString out = dir_.filePath("none.mp4");
  // A span on the day before the recording finds no data and exits 1 with the no-data error text.
  const ProgramRun none = Export("2026-01-09 11:50:00", "2026-01-09 11:50:20", {}, out);
  EXPECT_EQ(none.status, 1);
  EXPECT_TRUE(none.err.contains(ErrorCodeText(kErrCodecNoData))) << none.err.toStdString();
  // A folder that does not exist makes the output unwritable.
  const ProgramRun unwritable = Export("2026-01-10 11:50:00", "2026-01-10 11:50:02", {},
                                       dir_.filePath("no-such-folder/clip.mp4"));
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_TRUE(unwritable.err.contains("cannot write")) << unwritable.err.toStdString();
  // Built by hand rather than through Export so that a wrong password can be given.
  const ProgramRun refused =
      RunProgram(ORVIX_EXPORT_PROGRAM,
                 {"127.0.0.1", QString::number(recorder_->port()), "--user", "admin", "--from", "2026-01-10 11:50:00",
                  "--to", "2026-01-10 11:50:02", "--out", out},
                 30000, {"ORVIX_PASSWORD=wrong"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(refused.err.contains("login refused")) << refused.err.toStdString();
  // None of the three failures leaves any file, final or partial, in the folder.
  EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
}

TEST(ExportProgramLinkLost, KeepsWhatCameUnderANameThatSaysSo) {
  recorder::RecorderOptions o = ExportRecorder();
  // The recorder closes the link after 150 records, partway through the minute asked for.
  o.faults.closeAfterRecords = 150;
  recorder::InProcessRecorder cut(o);
  ASSERT_TRUE(cut.listening());
  QTemporaryDir dir;
  const ProgramRun run = RunProgram(ORVIX_EXPORT_PROGRAM,
                                    {"127.0.0.1", QString::number(cut.port()), "--user", "admin", "--from",
                                     "2026-01-10 11:50:00", "--to", "2026-01-10 11:51:00", "--out",
                                     dir.filePath("clip.mp4")},
                                    60000, {"ORVIX_PASSWORD=1234"});
  EXPECT_EQ(run.status, 1);
  // What arrived before the cut is kept under the name with -partial added before the extension,
  // while the program still exits 1.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"clip-partial.mp4"}) << run.err.toStdString();
  const ExportedVideo v = ReadExportedVideo(dir.filePath("clip-partial.mp4").toStdString());
  EXPECT_TRUE(v.opened);
  EXPECT_GT(v.times.size(), 0u);
  EXPECT_LT(v.times.size(), 150u);
}

}  // namespace
}  // namespace orvix::test
