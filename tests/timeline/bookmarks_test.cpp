#include "timeline/bookmarks.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "timeline/recorder_file.h"

namespace orvix {
namespace {

constexpr int64_t kMoment = 1'700'000'000;

class BookmarksFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    qputenv("XDG_DATA_HOME", home_.path().toUtf8());
  }
  void TearDown() override { qunsetenv("XDG_DATA_HOME"); }
  static RecorderFile File() { return RecorderFile(RecorderFile::Kind::kBookmarks, QStringLiteral("dvr.example"), 9000); }

  QTemporaryDir home_;
};

TEST_F(BookmarksFile, SavedLoadedAndDeletedInTheOrderOfTheirMoments) {
  Bookmarks marks;
  marks.Add({kMoment + 60, 1, QStringLiteral("van at the gate")});
  marks.Add({kMoment, 0, QStringLiteral("first line\nsecond line")});
  marks.Add({kMoment + 60, 2, {}});  // after the other of the same moment
  EXPECT_EQ(marks.all()[0].note, QStringLiteral("first line"));
  EXPECT_EQ(marks.all()[2].group, 2u);
  EXPECT_EQ(marks.Within(kMoment + 1, kMoment + 61).size(), 2u);
  EXPECT_TRUE(File().path().startsWith(home_.path() + "/orvix/bookmarks/"));
  ASSERT_TRUE(File().Save(marks.ToJson()));

  const auto bytes = File().Load();
  ASSERT_TRUE(bytes);
  auto loaded = Bookmarks::FromJson(*bytes);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->all(), marks.all());
  loaded->RemoveAt(0);
  loaded->RemoveAt(7);  // none there: nothing happens
  ASSERT_TRUE(File().Save(loaded->ToJson()));
  EXPECT_EQ(Bookmarks::FromJson(*File().Load())->all(), loaded->all());

  // A file edited by hand with a bookmark of the wrong kind keeps the others and counts it.
  int leftOut = 0;
  const auto edited = Bookmarks::FromJson(
      R"({"format":1,"bookmarks":[{"moment":"noon","group":0},{"moment":1700000000,"group":3,"note":"ok"}]})", &leftOut);
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->all().size(), 1u);
  EXPECT_EQ(leftOut, 1);
  EXPECT_FALSE(Bookmarks::FromJson("not json"));
}

TEST_F(BookmarksFile, ASaveKilledHalfWayLeavesTheOneBeforeWhole) {
  Bookmarks marks;
  marks.Add({kMoment, 0, QStringLiteral("kept")});
  ASSERT_TRUE(File().Save(marks.ToJson()));
  const QByteArray before = *File().Load();

  // Another process saves a large file and is killed while it writes: a millisecond after it
  // says it begins. A save that ended before the kill proves nothing: again.
  const QByteArray large(128 << 20, 'x');
  bool killedWhileSaving = false;
  for (int attempt = 0; attempt < 5 && !killedWhileSaving; ++attempt) {
    ASSERT_TRUE(File().Save(before));
    int begins[2];
    ASSERT_EQ(pipe(begins), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const char go = 1;
      if (write(begins[1], &go, 1) == 1) File().Save(large);
      _exit(0);
    }
    char go = 0;
    const bool began = read(begins[0], &go, 1) == 1;
    close(begins[0]);
    close(begins[1]);
    if (began) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    killedWhileSaving = began && WIFSIGNALED(status);
    if (killedWhileSaving) {
      EXPECT_EQ(File().Load(), before);
    }
  }
  EXPECT_TRUE(killedWhileSaving);
}

}  // namespace
}  // namespace orvix
