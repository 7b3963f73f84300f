#include "timeline/recording_map.h"

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QTemporaryDir>

#include <vector>

#include "timeline/recorder_file.h"

namespace orvix {
namespace {

using Spans = std::vector<TimeSpans::Span>;
constexpr int64_t kDay = 1'700'000'000 - 1'700'000'000 % 86400;

TEST(RecordingMap, GapsAreLearnedFromNoDataAndFromPlaybackThatLeapsAndPicturesOutweighThem) {
  RecordingMap map;
  map.SetRange(kDay, kDay + 86400);
  map.NoDataAt(kDay + 3600 + 42);  // its minute
  EXPECT_EQ(map.empty().spans(), (Spans{{kDay + 3600, kDay + 3660}}));

  map.PlayedOn(kDay + 100, kDay + 101);  // the next second: no gap
  map.PlayedOn(kDay + 101, kDay + 103);  // within a recorder's jitter
  map.PlayedOn(kDay + 200, kDay + 500);
  EXPECT_EQ(map.empty().spans(), (Spans{{kDay + 201, kDay + 500}, {kDay + 3600, kDay + 3660}}));

  // A picture shown inside what was marked empty: video is there after all.
  map.Shown(kDay + 3630, kDay + 3631);
  EXPECT_EQ(map.empty().spans(), (Spans{{kDay + 201, kDay + 500}, {kDay + 3600, kDay + 3630}, {kDay + 3631, kDay + 3660}}));
  // And a later empty mark over it leaves the second seen.
  map.NoDataAt(kDay + 3610);
  EXPECT_FALSE(map.empty().Contains(kDay + 3630));
  EXPECT_TRUE(map.recorded().Contains(kDay + 3630));
}

TEST(RecordingMap, ARangeThatMovesOnKeepsWhatIsInsideItAndOneThatGoesBackForgetsAll) {
  RecordingMap map;
  map.SetRange(kDay, kDay + 86400);
  map.NoDataAt(kDay + 30);
  map.NoDataAt(kDay + 7200);
  map.Shown(kDay + 9000, kDay + 9001);

  // The recorder kept recording and overwrote its first hour.
  EXPECT_TRUE(map.SetRange(kDay + 3600, kDay + 90000));
  EXPECT_EQ(map.empty().spans(), (Spans{{kDay + 7200, kDay + 7260}}));
  EXPECT_TRUE(map.recorded().Contains(kDay + 9000));

  // Its clock was set back: nothing known can be trusted.
  struct Case {
    const char* name;
    int64_t first, last;
  } wentBack[] = {{"last went back", kDay + 3600, kDay + 80000}, {"first went back", kDay, kDay + 90000}};
  for (const Case& c : wentBack) {
    RecordingMap again = map;
    EXPECT_FALSE(again.SetRange(c.first, c.last)) << c.name;
    EXPECT_TRUE(again.empty().empty() && again.recorded().empty()) << c.name;
  }
}

TEST(RecordingMap, KeptInTheCacheFolderPerRecorderAndReadBackAfterARestart) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  qputenv("XDG_CACHE_HOME", home.path().toUtf8());
  RecordingMap map;
  map.SetRange(kDay, kDay + 86400);
  map.NoDataAt(kDay + 600);
  map.Shown(kDay + 10, kDay + 11);
  const RecorderFile file(RecorderFile::Kind::kRecordingMap, QStringLiteral("192.0.2.10"), 9000);
  EXPECT_TRUE(file.path().startsWith(home.path() + "/orvix/recordings/")) << file.path().toStdString();
  ASSERT_TRUE(file.Save(map.ToJson()));

  // The next run, the same recorder.
  const auto bytes = RecorderFile(RecorderFile::Kind::kRecordingMap, QStringLiteral("192.0.2.10"), 9000).Load();
  ASSERT_TRUE(bytes);
  const auto loaded = RecordingMap::FromJson(*bytes);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->empty().spans(), map.empty().spans());
  EXPECT_EQ(loaded->recorded().spans(), map.recorded().spans());
  EXPECT_EQ(loaded->first(), kDay);

  // Another recorder, or the same address on another port, has nothing yet.
  EXPECT_FALSE(RecorderFile(RecorderFile::Kind::kRecordingMap, QStringLiteral("192.0.2.11"), 9000).Load());
  EXPECT_FALSE(RecorderFile(RecorderFile::Kind::kRecordingMap, QStringLiteral("192.0.2.10"), 9001).Load());
  // Bytes that are not a map are not taken for one.
  for (const char* bad : {"", "[]", "{\"format\":2}", "{\"format\":1,\"empty\":[[1]]}", "\x01\x02"}) {
    EXPECT_FALSE(RecordingMap::FromJson(QByteArray(bad))) << bad;
  }
  qunsetenv("XDG_CACHE_HOME");
}

}  // namespace
}  // namespace orvix
