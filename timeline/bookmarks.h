#pragma once
// The operator's bookmarks of one recorder: a moment, the camera group shown then, and an
// optional one-line note, kept in the order of their moments.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace orvix {

struct Bookmark {
  int64_t moment = 0;  // whole seconds since 1970, recorder time
  uint32_t group = 0;  // the camera group shown
  QString note;        // one line; may be empty
  bool operator==(const Bookmark&) const = default;
};

class Bookmarks {
 public:
  // Adds it after any others of the same moment; a note is kept to its first line. Returns
  // its index.
  size_t Add(Bookmark bookmark);
  void RemoveAt(size_t index);
  const std::vector<Bookmark>& all() const { return all_; }
  // Those with a moment in [from, to), in order.
  std::vector<Bookmark> Within(int64_t from, int64_t to) const;

  QByteArray ToJson() const;
  // Nothing from bytes that are not one of ours; bookmarks with fields of the wrong kind are
  // left out and counted in `leftOut`.
  static std::optional<Bookmarks> FromJson(const QByteArray& bytes, int* leftOut = nullptr);

 private:
  std::vector<Bookmark> all_;
};

}  // namespace orvix
