// The snapshot writer: pictures written off the window thread, in order, each under a name of
// its own, and none lost when the writer goes while pictures are still queued.

#include "ui/snapshot_writer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <vector>

namespace orvix {
namespace {

QImage Picture(int shade) {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(qRgb(shade, 255 - shade, 40));
  return image;
}

TEST(SnapshotWriter, ABurstOfOneNameGetsNamesOfItsOwnInOrderAndNoneIsLost) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("stills");  // made by the first save
  std::vector<SnapshotResult> results;
  {
    SnapshotWriter writer;
    for (int i = 0; i < 4; ++i) {
      writer.Save(Picture(i * 60), folder, "orvix-20261212-153012-cam03",
                  [&](const SnapshotResult& r) { results.push_back(r); });
    }
    EXPECT_TRUE(writer.IsWriting());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (writer.IsWriting() && std::chrono::steady_clock::now() < until) QCoreApplication::processEvents();
    EXPECT_FALSE(writer.IsWriting());
    // Two more, and the writer goes at once: both are on the disk all the same.
    writer.Save(Picture(250), folder, "orvix-20261212-153012-cam03", nullptr);
    writer.Save(Picture(251), folder, "orvix-20261212-153013-cam03", nullptr);
  }
  ASSERT_EQ(results.size(), 4u);
  const QStringList expected = {"orvix-20261212-153012-cam03.png", "orvix-20261212-153012-cam03-1.png",
                                "orvix-20261212-153012-cam03-2.png", "orvix-20261212-153012-cam03-3.png"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(results[static_cast<size_t>(i)].saved) << results[static_cast<size_t>(i)].why.toStdString();
    EXPECT_EQ(QFileInfo(results[static_cast<size_t>(i)].path).fileName(), expected[i]);
    EXPECT_EQ(QImage(results[static_cast<size_t>(i)].path).convertToFormat(QImage::Format_RGB32), Picture(i * 60));
  }
  EXPECT_EQ(QImage(QDir(folder).filePath("orvix-20261212-153012-cam03-4.png")).convertToFormat(QImage::Format_RGB32),
            Picture(250));
  EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath("orvix-20261212-153013-cam03.png")));
}

TEST(SnapshotWriter, NothingToSaveOrNoFolderIsToldWithItsReason) {
  QTemporaryDir dir;
  QFile blocker(dir.filePath("file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const SnapshotResult noFolder = SnapshotWriter::Write(Picture(1), dir.filePath("file/stills"), "a");
  EXPECT_FALSE(noFolder.saved);
  EXPECT_FALSE(noFolder.why.isEmpty());
  const SnapshotResult noPicture = SnapshotWriter::Write(QImage(), dir.path(), "b");
  EXPECT_FALSE(noPicture.saved);
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("b.png")));
}

}  // namespace
}  // namespace orvix
