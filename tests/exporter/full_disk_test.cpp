// A file that cannot grow (a full disk, here a file-size limit) makes the writer fail cleanly:
// the failure is told, and nothing is left under the final name or the temporary one.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <vector>

#include "exporter/mp4_writer.h"

namespace orvix::test {
namespace {

// Writes noisy pictures until the writer gives up; the exit status says what was left.
int WriteUntilFull(const std::string& path) {
  constexpr int kWidth = 320, kHeight = 240;
  Mp4Writer writer;
  Mp4Writer::Settings s;
  s.width = kWidth;
  s.height = kHeight;
  if (!writer.Open(path, s)) return 10;
  std::vector<uint8_t> bgr(size_t{3} * kWidth * kHeight);
  uint32_t noise = 1;
  bool failed = false;
  for (int i = 0; i < 600 && !failed; ++i) {
    for (uint8_t& b : bgr) b = static_cast<uint8_t>((noise = noise * 1103515245u + 12345u) >> 24);
    failed = !writer.Write(bgr.data(), 3 * kWidth, int64_t{i} * 3003);
  }
  if (!failed) failed = !writer.Finish(path, Mp4Writer::Existing::kKeep);
  if (!failed) return 11;                     // the limit never bit
  if (writer.Error().empty()) return 12;      // failed without saying why
  if (access(path.c_str(), F_OK) == 0) return 13;
  if (access(Mp4Writer::TemporaryName(path).c_str(), F_OK) == 0) return 14;
  return 0;
}

TEST(Mp4Writer, AFullDiskFailsWithNoFileLeft) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("full.mp4").toStdString();
  const pid_t child = fork();
  if (child == 0) {
    // The child alone runs into the limit: writes past it fail with EFBIG.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{256 * 1024, 256 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(WriteUntilFull(path));
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(Mp4Writer, AnUnwritableFolderFailsAtOpen) {
  Mp4Writer writer;
  Mp4Writer::Settings s;
  s.width = 64;
  s.height = 48;
  EXPECT_FALSE(writer.Open("/proc/no-such-folder/clip.mp4", s));
  EXPECT_NE(writer.Error().find("cannot write"), std::string::npos) << writer.Error();
  s.width = 63;
  EXPECT_FALSE(writer.Open("/tmp/odd.mp4", s)) << "odd sizes cannot be encoded";
}

}  // namespace
}  // namespace orvix::test
