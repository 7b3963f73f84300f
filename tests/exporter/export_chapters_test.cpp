// Bookmarks as the chapters of an exported file: where each starts on the file's clock (on the
// first picture of its moment, after a gap it falls in, at the start for one before the first
// picture), which are left out (outside the span, after the last picture), their titles, and
// the file as a player reads it after a span played from the simulator in another time zone.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "exporter/chapter_places.h"
#include "exporter/clip_exporter.h"
#include "tests/support/exported_video.h"
#include "session/span_run.h"
#include "tools/headless/span_job.h"
#include "tools/headless/event_pump.h"
#include "tools/recorder/in_process_recorder.h"
#include "tools/recorder/recorder_time.h"
#include "wire/calendar.h"

namespace orvix::test {
namespace {

constexpr double kFrame = 3003.0 / 90000.0;
constexpr int64_t kSecond = 90000;

TEST(ChapterPlaces, EachStartsOnTheFirstPictureOfItsMomentAndThoseOutsideTheFileAreLeftOut) {
  struct Picture {
    int64_t shownSeconds, place;
  };
  // Seconds 100 and 101, a gap, then 143 and 144; the file ends a frame after the last picture.
  const std::vector<Picture> pictures = {{100, 0}, {101, kSecond}, {143, 43 * kSecond}, {144, 44 * kSecond}};
  const int64_t end = 44 * kSecond + 3003;
  struct Case {
    const char* what;
    std::optional<int64_t> from, to;
    std::vector<ExportChapter> chapters;
    std::vector<FileChapter> expected;
  };
  const Case cases[] = {
      {"a span from 99 to 150",
       99,
       150,
       {{145, "after the last picture"}, {120, "in the gap"}, {101, "one"}, {98, "before the span"},
        {99, ""}, {101, "two"}, {150, "at the span's end"}},
       {{0, kSecond, "00:01:39"}, {kSecond, 43 * kSecond, "one / two"}, {43 * kSecond, end, "in the gap"}}},
      {"a file whose first picture has no bookmark starts with its time of day",
       100,
       150,
       {{101, "one"}},
       {{0, kSecond, "00:01:40"}, {kSecond, end, "one"}}},
      {"a span with no first moment starts at its first picture",
       std::nullopt,
       std::nullopt,
       {{99, "before the first picture"}, {100, "first"}},
       {{0, end, "first"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChapterPlaces places(c.chapters, c.from, c.to);
    for (const Picture& p : pictures) places.Written(p.shownSeconds, p.place);
    EXPECT_EQ(places.Chapters(end), c.expected);
  }
}

TEST(ExportChapters, ChaptersOutsideTheSpanLeaveTheFileAsOneWithout) {
  constexpr int kWidth = 64, kHeight = 48;
  std::vector<uint8_t> pixels(size_t{3} * kWidth * kHeight, 90);
  const BitmapInfo header = MakeBgr24Header(kWidth, kHeight);
  const ComposedFrame frame = ContiguousFrame(header, pixels.data());
  const DateTimeRecord from = MakeDateTimeRecord(2026, 1, 6, 10, 0, 0);
  const int64_t first = SecondsFromRecord(from);
  QTemporaryDir dir;

  const auto exportTwoSeconds = [&](const char* name, const std::vector<ExportChapter>& chapters) {
    ClipExporter::Settings s;
    s.path = dir.filePath(name).toStdString();
    s.from = from;
    s.to = MakeDateTimeRecord(2026, 1, 6, 10, 0, 5);
    ClipExporter exporter(s);
    if (!chapters.empty()) {
      EXPECT_TRUE(exporter.SetChapters(chapters));
    }
    exporter.Arm(0);
    for (uint32_t i = 0; i < 60; ++i) {
      exporter.PresentStamped(frame, MakeDateTimeRecord(2026, 1, 6, 10, 0, static_cast<int>(i / 30)), i * 3003);
    }
    EXPECT_TRUE(exporter.Finish(s.path, Mp4Writer::Existing::kReplace)) << exporter.Error();
    QFile file(QString::fromStdString(s.path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return std::make_pair(ReadExportedVideo(s.path), file.readAll());
  };
  const auto [plain, plainBytes] = exportTwoSeconds("plain.mp4", {});
  const auto [outside, outsideBytes] = exportTwoSeconds(
      "outside.mp4", {{first - 1, "before the span"}, {first + 3, "after the last picture"}, {first + 5, "at its end"}});
  ASSERT_TRUE(plain.opened);
  EXPECT_EQ(plain.times.size(), 60u);
  EXPECT_TRUE(plain.chapters.empty());
  EXPECT_TRUE(outside.chapters.empty());
  EXPECT_EQ(outsideBytes, plainBytes);
}

// The simulator's recording runs to 12:00:00 recorder time; its zone is an hour ahead, so the
// operator sees 12:50:00 where the bookmarks, kept in recorder time, say 11:50:00.
TEST(ExportChapters, BookmarksInsideAnExportedSpanAreItsChaptersAsAPlayerReadsThem) {
  recorder::RecorderOptions o;
  o.port = 0;
  o.quiet = true;
  o.clockStart = recorder::ParseMoment("2026-01-10T12:00:00");
  o.recordingDays = 0.01;
  o.rangeRefreshSeconds = 3600;
  o.zoneMinutes = 60;
  recorder::InProcessRecorder simulator(o);
  ASSERT_TRUE(simulator.listening());

  QTemporaryDir dir;
  ClipExporter::Settings settings;
  settings.path = dir.filePath("chapters.mp4").toStdString();
  settings.from = MakeDateTimeRecord(2026, 1, 10, 12, 50, 0);
  settings.to = MakeDateTimeRecord(2026, 1, 10, 12, 50, 4);
  ClipExporter exporter(settings);

  Session::Options options;
  options.presenter = &exporter;
  options.pauses.beforeDisplayReset = std::chrono::milliseconds(0);
  options.pauses.searchEntry = std::chrono::milliseconds(300);
  ClientArguments args;
  args.host = "127.0.0.1";
  args.port = std::to_string(simulator.port());
  args.user = "admin";
  args.password = "1234";
  HeadlessClient client(args, options);
  client.printStatus = false;

  const auto at = [](const char* moment) { return *recorder::ParseMoment(moment); };
  SpanJob job(client, exporter, 0, *settings.from, [&] {
    GiveChapters(exporter, client.session().clock(),
                 {{at("2026-01-10T11:50:03"), "Van at the gate"},
                  {at("2026-01-10T11:49:58"), "Before the span"},
                  {at("2026-01-10T11:50:01"), ""}});
  });
  std::optional<SpanJob::Result> result;
  job.Start([&](SpanJob::Result r) { result = r; });
  ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }, std::chrono::seconds(60)));
  ASSERT_EQ(*result, SpanJob::Result::kDone) << job.Problem();
  ASSERT_TRUE(exporter.Finish(settings.path, Mp4Writer::Existing::kReplace)) << exporter.Error();
  client.control().Disconnect();
  PumpUntil([&] { return !client.control().HasWorkers() && !client.control().IsResetting(); });

  const ExportedVideo v = ReadExportedVideo(settings.path);
  ASSERT_TRUE(v.opened);
  EXPECT_EQ(v.times.size(), 4u * 30u);
  // The bookmark before the span is left out; the file's start, with no bookmark of its own,
  // is named after its first picture's shown time.
  struct Expected {
    double start;
    const char* title;
  };
  const Expected expected[] = {{0.0, "12:50:00"}, {1.0, "12:50:01"}, {3.0, "Van at the gate"}};
  ASSERT_EQ(v.chapters.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(v.chapters[i].title, expected[i].title);
    // The simulator's NTSC seconds are 30 pictures of 3003 ticks: 1.001 s on the file's clock.
    EXPECT_NEAR(v.chapters[i].start, expected[i].start, kFrame);
    const double end = i + 1 < v.chapters.size() ? v.chapters[i + 1].start : v.duration;
    EXPECT_NEAR(v.chapters[i].end, end, 0.002);
  }
}

}  // namespace
}  // namespace orvix::test
