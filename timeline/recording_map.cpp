/*
 * Applies what playback and searches reveal to two span sets, recorded and empty, kept within the
 * recorder's reported range, and writes them to a compact JSON document and back. Every marking
 * path keeps the rule that seen video wins: Shown removes empty marks, and MarkEmpty, used by
 * NoDataAt and PlayedOn, never marks a second already recorded.
 */
#include "timeline/recording_map.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvix {
namespace {

constexpr int kFormat = 1;

QJsonArray SpansToJson(const TimeSpans& spans) {
  QJsonArray out;
  for (const TimeSpans::Span& s : spans.spans()) out.append(QJsonArray{static_cast<double>(s.from), static_cast<double>(s.to)});
  return out;
}

bool SpansFromJson(const QJsonValue& value, TimeSpans& spans) {
  if (!value.isArray()) return false;
  for (const QJsonValue& v : value.toArray()) {
    const QJsonArray pair = v.toArray();
    if (pair.size() != 2 || !pair[0].isDouble() || !pair[1].isDouble()) return false;
    // Each pair goes through Add, so unsorted, overlapping or empty pairs in the file still give a
    // sorted, merged set.
    spans.Add(static_cast<int64_t>(pair[0].toDouble()), static_cast<int64_t>(pair[1].toDouble()));
  }
  return true;
}

}  // namespace

void RecordingMap::NoDataAt(int64_t moment) {
  // Floors to the minute even before 1970: 125 gives 120 and marks [120, 180); -1 gives -60.
  const int64_t minute = moment - ((moment % 60) + 60) % 60;
  MarkEmpty(minute, minute + 60);
}

void RecordingMap::Shown(int64_t from, int64_t to) {
  recorded_.Add(from, to);
  empty_.Remove(from, to);
}

void RecordingMap::PlayedOn(int64_t before, int64_t after) {
  // Pictures at 100 then 105 mark 101..104 empty; pictures at 100 then 102 mark nothing.
  if (after - before > kLeapSeconds) MarkEmpty(before + 1, after);
}

void RecordingMap::MarkEmpty(int64_t from, int64_t to) {
  // Only where no picture was seen.
  TimeSpans marked;
  marked.Add(from, to);
  for (const TimeSpans::Span& seen : recorded_.Within(from, to)) marked.Remove(seen.from, seen.to);
  for (const TimeSpans::Span& s : marked.spans()) empty_.Add(s.from, s.to);
}

bool RecordingMap::SetRange(int64_t first, int64_t last) {
  const bool wentBack = (first_ && first < *first_) || (last_ && last < *last_) || last < first;
  if (wentBack) Forget();
  first_ = first;
  last_ = last;
  // last is a second inside the range, hence last + 1: after a range of 1200..5600, a span [5590,
  // 5700) keeps [5590, 5601).
  empty_.KeepWithin(first, last + 1);
  recorded_.KeepWithin(first, last + 1);
  return !wentBack;
}

void RecordingMap::Forget() {
  empty_.Clear();
  recorded_.Clear();
}

QByteArray RecordingMap::ToJson() const {
  QJsonObject o;
  o["format"] = kFormat;
  if (first_ && last_) {
    o["first"] = static_cast<double>(*first_);
    o["last"] = static_cast<double>(*last_);
  }
  o["empty"] = SpansToJson(empty_);
  o["recorded"] = SpansToJson(recorded_);
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<RecordingMap> RecordingMap::FromJson(const QByteArray& bytes) {
  const QJsonDocument doc = QJsonDocument::fromJson(bytes);
  if (!doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();
  // A missing format reads as 0 and is refused like a wrong one.
  if (o["format"].toInt() != kFormat) return std::nullopt;
  RecordingMap map;
  if (o["first"].isDouble() && o["last"].isDouble()) {
    map.first_ = static_cast<int64_t>(o["first"].toDouble());
    map.last_ = static_cast<int64_t>(o["last"].toDouble());
  }
  if (!SpansFromJson(o["empty"], map.empty_) || !SpansFromJson(o["recorded"], map.recorded_)) return std::nullopt;
  return map;
}

}  // namespace orvix
