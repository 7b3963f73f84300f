/*
 * Keeps one recorder's bookmarks in a vector sorted by moment, inserting each by binary search.
 * The list is saved as indented JSON, an object holding a format number and a list of entries.
 * Loading rebuilds the list through Add, so a file in any order comes back sorted and with every
 * note cut to one line.
 */
#include "timeline/bookmarks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace orvix {
namespace {

// Any other value, including a missing "format" (read as 0), makes FromJson refuse the whole
// document.
constexpr int kFormat = 1;

QString FirstLine(const QString& text) {
  // Cuts at the first CR or LF, so both "\r\n" and "\n" endings work; text without a line break is
  // only trimmed.
  const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
  return (end < 0 ? text : text.left(end)).trimmed();
}

}  // namespace

size_t Bookmarks::Add(Bookmark bookmark) {
  bookmark.note = FirstLine(bookmark.note);
  // upper_bound places the new bookmark after every one with the same moment. With moments 10, 20,
  // 20, 30, another 20 goes in at index 3, so equal moments keep the order in which they were
  // added.
  const auto at = std::upper_bound(all_.begin(), all_.end(), bookmark.moment,
                                   [](int64_t moment, const Bookmark& b) { return moment < b.moment; });
  return static_cast<size_t>(all_.insert(at, std::move(bookmark)) - all_.begin());
}

void Bookmarks::RemoveAt(size_t index) {
  // An index past the end is ignored rather than erased.
  if (index < all_.size()) all_.erase(all_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::vector<Bookmark> Bookmarks::Within(int64_t from, int64_t to) const {
  std::vector<Bookmark> out;
  for (const Bookmark& b : all_) {
    // The range is half-open: with from 10 and to 20, a bookmark at 10 is included and one at 20
    // is not. When from is not below to, the result is empty.
    if (b.moment >= from && b.moment < to) out.push_back(b);
  }
  return out;
}

QByteArray Bookmarks::ToJson() const {
  QJsonArray list;
  for (const Bookmark& b : all_) {
    // JSON numbers are doubles, so moments stay exact only up to 2^53 in magnitude.
    list.append(QJsonObject{{"moment", static_cast<double>(b.moment)}, {"group", static_cast<double>(b.group)}, {"note", b.note}});
  }
  return QJsonDocument(QJsonObject{{"format", kFormat}, {"bookmarks", list}}).toJson(QJsonDocument::Indented);
}

std::optional<Bookmarks> Bookmarks::FromJson(const QByteArray& bytes, int* leftOut) {
  const QJsonDocument doc = QJsonDocument::fromJson(bytes);
  if (!doc.isObject() || doc.object()["format"].toInt() != kFormat || !doc.object()["bookmarks"].isArray()) {
    return std::nullopt;
  }
  Bookmarks out;
  for (const QJsonValue& v : doc.object()["bookmarks"].toArray()) {
    const QJsonObject o = v.toObject();
    if (!o["moment"].isDouble() || !o["group"].isDouble()) {
      // The count is added to whatever the caller already holds, so the caller must start it at
      // zero. An entry that is not an object reads as an empty object and is counted here too.
      if (leftOut) ++*leftOut;
      continue;
    }
    // A fractional moment is truncated, for example 12.9 becomes 12. A missing or non-string note
    // reads as empty.
    out.Add({static_cast<int64_t>(o["moment"].toDouble()), static_cast<uint32_t>(o["group"].toDouble()),
             o["note"].toString()});
  }
  return out;
}

}  // namespace orvix
