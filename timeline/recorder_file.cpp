/*
 * Turns a recorder's address and port into the path of one JSON file under the user's cache or
 * data folder, then reads or writes that file whole. The path is fixed at construction, and Load
 * and Save each open the file afresh, so they may be called in any order.
 */
#include "timeline/recorder_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "timeline/timeline_log.h"

namespace orvix {
namespace {

// Letters, digits, dots and dashes stay; anything else (an IPv6 address's colons, a slash)
// becomes an underscore.
QString SafeName(const QString& address, uint16_t port) {
  QString name;
  // Only ASCII letters and digits pass the first test, so an address such as fe80::1 with port
  // 9000 becomes fe80__1_9000.json.
  for (const QChar c : address) name += (c.isLetterOrNumber() && c.unicode() < 128) || c == '.' || c == '-' ? c : QChar('_');
  return name + QStringLiteral("_%1.json").arg(port);
}

}  // namespace

RecorderFile::RecorderFile(Kind kind, const QString& address, uint16_t port) {
  // The recording map, which can be learned again, goes to the cache; bookmarks go to the data
  // folder.
  const bool cache = kind == Kind::kRecordingMap;
  const QString base = QStandardPaths::writableLocation(cache ? QStandardPaths::GenericCacheLocation
                                                              : QStandardPaths::GenericDataLocation);
  path_ = QDir(base).filePath(QStringLiteral("orvix/%1/%2").arg(cache ? "recordings" : "bookmarks", SafeName(address, port)));
}

std::optional<QByteArray> RecorderFile::Load() const {
  QFile file(path_);
  if (!file.exists()) return std::nullopt;
  if (!file.open(QIODevice::ReadOnly)) {
    qCWarning(lcTimeline) << "cannot read" << path_ << ":" << file.errorString();
    return std::nullopt;
  }
  if (file.size() > kMaxBytes) {
    qCWarning(lcTimeline) << path_ << "is larger than" << kMaxBytes << "bytes; it is not read";
    return std::nullopt;
  }
  return file.readAll();
}

bool RecorderFile::Save(const QByteArray& bytes) const {
  if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
    qCWarning(lcTimeline) << "cannot make the folder of" << path_;
    return false;
  }
  // Written beside it and renamed over it only once whole.
  QSaveFile file(path_);
  // A write shorter than the bytes, or a failed commit, returns false and leaves the earlier file
  // as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    qCWarning(lcTimeline) << "cannot save" << path_ << ":" << file.errorString();
    return false;
  }
  return true;
}

}  // namespace orvix
