#pragma once
// One file per recorder (its address and port) in one of the user's folders, where what the
// viewer learns of that recorder is kept between runs: the recording map in the cache folder
// ($XDG_CACHE_HOME/orvix/recordings), the bookmarks in the data folder
// ($XDG_DATA_HOME/orvix/bookmarks). A save writes the whole file or leaves the one before as
// it was: a crash or a full disk while saving loses nothing saved before. Every failure goes
// to the timeline log with the file's name.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvix {

class RecorderFile {
 public:
  enum class Kind { kRecordingMap, kBookmarks };
  // The largest file read: what the viewer writes stays far below it.
  static constexpr qint64 kMaxBytes = qint64{16} << 20;

  RecorderFile(Kind kind, const QString& address, uint16_t port);

  // The file's bytes; nothing when there is no file yet, or it cannot be read (logged).
  std::optional<QByteArray> Load() const;
  bool Save(const QByteArray& bytes) const;

  const QString& path() const { return path_; }

 private:
  QString path_;
};

}  // namespace orvix
