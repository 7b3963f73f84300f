/*
 * Keeps one recorder's bookmarks in memory and in a file of its own. Open reads the file, and an
 * unreadable file is moved aside rather than lost. Add and RemoveAt change the list in memory and
 * then write it out whole.
 */
#include "ui/kept_bookmarks.h"

#include <QFile>

#include "ui/ui_log.h"

namespace orvix {

void KeptBookmarks::Open(const QString& address, uint16_t port) {
  // emplace replaces any file opened before, and the list is emptied so that a missing file means
  // no bookmarks.
  file_.emplace(RecorderFile::Kind::kBookmarks, address, port);
  bookmarks_ = {};
  const std::optional<QByteArray> bytes = file_->Load();
  // With no file to read, file_ stays set, so the first Add creates the file.
  if (!bytes) return;
  int leftOut = 0;
  if (std::optional<Bookmarks> read = Bookmarks::FromJson(*bytes, &leftOut)) {
    bookmarks_ = std::move(*read);
    if (leftOut > 0) qCWarning(lcUi) << leftOut << "bookmarks in" << file_->path() << "are not readable; left out";
  } else {
    // Kept aside rather than written over by the next bookmark: nothing of it is lost.
    const QString aside = file_->path() + QStringLiteral(".unreadable");
    // An earlier copy set aside is removed first, because QFile::rename does not write over an
    // existing file.
    QFile::remove(aside);
    const bool moved = QFile::rename(file_->path(), aside);
    qCWarning(lcUi) << "the bookmarks in" << file_->path() << "are not readable; none are shown"
                    << (moved ? "and the file is kept as" : "and the file could not be moved to") << aside;
    if (!moved) file_.reset();  // no bookmark is written over it this run
  }
}

void KeptBookmarks::Close() {
  file_.reset();
  bookmarks_ = {};
}

bool KeptBookmarks::Add(const Bookmark& bookmark) {
  if (!file_) return false;
  bookmarks_.Add(bookmark);
  return Save();
}

bool KeptBookmarks::RemoveAt(size_t index) {
  if (!file_) return false;
  bookmarks_.RemoveAt(index);
  return Save();
}

// Only reached after Add or RemoveAt have checked that file_ is set.
bool KeptBookmarks::Save() { return file_->Save(bookmarks_.ToJson()); }

}  // namespace orvix
