// Files the writer finds in its way: one under the final name is replaced only when asked, and
// otherwise kept while the new file takes the next free name beside it; one under the
// temporary name stops the export without being touched.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "exporter/file_name.h"
#include "exporter/mp4_writer.h"

namespace orvix::test {
namespace {

constexpr int kWidth = 64, kHeight = 48;

// Two pictures into a file that Finish names as `existing` says; "" when it failed.
std::string WriteClip(const std::string& path, Mp4Writer::Existing existing) {
  Mp4Writer writer;
  Mp4Writer::Settings s;
  s.width = kWidth;
  s.height = kHeight;
  if (!writer.Open(path, s)) return "";
  const std::vector<uint8_t> bgr(size_t{3} * kWidth * kHeight, 120);
  for (int i = 0; i < 2; ++i) {
    if (!writer.Write(bgr.data(), 3 * kWidth, int64_t{i} * 3003)) return "";
  }
  return writer.Finish(path, existing) ? writer.Written() : "";
}

void Put(const QString& path, const QByteArray& contents) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(contents);
}

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct ExistingCase {
  const char* what;
  std::vector<const char*> there;  // files found in the folder, each holding its own name
  Mp4Writer::Existing existing;
  const char* written;             // where the new file goes
};

TEST(Mp4WriterExistingFiles, KeptUnlessReplacingIsAsked) {
  using E = Mp4Writer::Existing;
  for (const ExistingCase& c : {
           ExistingCase{"nothing there", {}, E::kKeep, "clip.mp4"},
           ExistingCase{"a file there, kept", {"clip.mp4"}, E::kKeep, "clip-1.mp4"},
           ExistingCase{"the next name taken too", {"clip.mp4", "clip-1.mp4"}, E::kKeep, "clip-2.mp4"},
           ExistingCase{"a file there, replaced", {"clip.mp4", "clip-1.mp4"}, E::kReplace, "clip.mp4"},
       }) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    for (const char* name : c.there) Put(dir.filePath(name), name);
    EXPECT_EQ(WriteClip(dir.filePath("clip.mp4").toStdString(), c.existing), dir.filePath(c.written).toStdString());
    const QByteArray written = Contents(dir.filePath(c.written));
    EXPECT_GT(written.size(), 100) << "the new file";
    EXPECT_NE(written.indexOf("ftyp"), -1) << "an MP4 file";
    for (const char* name : c.there) {
      if (QString(name) != c.written) {
        EXPECT_EQ(Contents(dir.filePath(name)), name) << name << " untouched";
      }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(),
              static_cast<qsizetype>(c.there.size() + (c.existing == E::kKeep ? 1 : 0)))
        << "no temporary file left";
  }
}

TEST(Mp4WriterExistingFiles, AFileUnderTheTemporaryNameStopsTheExportUntouched) {
  QTemporaryDir dir;
  const QString path = dir.filePath("clip.mp4");
  const QString temporary = QString::fromStdString(Mp4Writer::TemporaryName(path.toStdString()));
  Put(temporary, "another export's");
  Mp4Writer writer;
  Mp4Writer::Settings s;
  s.width = kWidth;
  s.height = kHeight;
  EXPECT_FALSE(writer.Open(path.toStdString(), s));
  EXPECT_NE(writer.Error().find(temporary.toStdString()), std::string::npos) << writer.Error();
  writer.Abandon();
  EXPECT_EQ(Contents(temporary), "another export's");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"clip.mp4.part"});
}

TEST(FileName, AWordGoesBeforeTheExtensionOfTheNameAlone) {
  EXPECT_EQ(NameWithSuffix("/m/clip.mp4", "1"), "/m/clip-1.mp4");
  EXPECT_EQ(NameWithSuffix("clip.mp4", "partial"), "clip-partial.mp4");
  EXPECT_EQ(NameWithSuffix("/m/v1.2/clip", "1"), "/m/v1.2/clip-1");
  EXPECT_EQ(NameWithSuffix("/m/clip.tar.mp4", "2"), "/m/clip.tar-2.mp4");
}

}  // namespace
}  // namespace orvix::test
