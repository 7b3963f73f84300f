#pragma once
// The operator's bookmarks of the connected recorder (timeline/bookmarks.h), read when the
// link to it is up and written whole after every change, in the user's data folder, one file
// per recorder (address and port). Window thread only.

#include <QString>

#include <optional>

#include "timeline/bookmarks.h"
#include "timeline/recorder_file.h"

namespace orvix {

class KeptBookmarks {
 public:
  // The recorder the link is to: its bookmarks are read (none when it has no file yet).
  void Open(const QString& address, uint16_t port);
  // The link is down: nothing is open.
  void Close();
  bool IsOpen() const { return file_.has_value(); }

  // Each returns false when the file could not be written (logged with the file's name);
  // the change stays made for this run either way.
  bool Add(const Bookmark& bookmark);
  bool RemoveAt(size_t index);

  const Bookmarks& bookmarks() const { return bookmarks_; }
  QString path() const { return file_ ? file_->path() : QString(); }

 private:
  bool Save();

  std::optional<RecorderFile> file_;
  Bookmarks bookmarks_;
};

}  // namespace orvix
