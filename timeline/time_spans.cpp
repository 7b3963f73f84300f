/*
 * Keeps the spans in one sorted vector. Add and Remove rebuild only what they touch, so the spans
 * stay sorted, apart and merged; this lets Contains use a binary search and lets Within stop at
 * the first span past its end.
 */
#include "timeline/time_spans.h"

#include <algorithm>

namespace orvix {

void TimeSpans::Add(int64_t from, int64_t to) {
  if (from >= to) return;
  // The first span that ends at or after `from` may touch it; every span that starts at or
  // before `to` from there on is merged into one.
  auto first = std::lower_bound(spans_.begin(), spans_.end(), from, [](const Span& s, int64_t v) { return s.to < v; });
  auto last = first;
  // With [0,10) and [20,30), Add(10,20) starts at [0,10), since touching counts, and swallows
  // both, leaving [0,30).
  while (last != spans_.end() && last->from <= to) {
    from = std::min(from, last->from);
    to = std::max(to, last->to);
    ++last;
  }
  const auto at = spans_.erase(first, last);
  spans_.insert(at, Span{from, to});
}

void TimeSpans::Remove(int64_t from, int64_t to) {
  if (from >= to) return;
  std::vector<Span> kept;
  // One span can straddle both ends and split in two, so there is at most one more span than
  // before.
  kept.reserve(spans_.size() + 1);
  for (const Span& s : spans_) {
    if (s.to <= from || s.from >= to) {
      kept.push_back(s);
      continue;
    }
    if (s.from < from) kept.push_back({s.from, from});
    if (s.to > to) kept.push_back({to, s.to});
  }
  spans_ = std::move(kept);
}

void TimeSpans::KeepWithin(int64_t from, int64_t to) { spans_ = Within(from, to); }

bool TimeSpans::Contains(int64_t second) const {
  const auto it =
      std::upper_bound(spans_.begin(), spans_.end(), second, [](int64_t v, const Span& s) { return v < s.to; });
  // The found span is the first one ending after the second; [10,20) contains 19 but not 20.
  return it != spans_.end() && it->from <= second;
}

std::vector<TimeSpans::Span> TimeSpans::Within(int64_t from, int64_t to) const {
  std::vector<Span> out;
  for (const Span& s : spans_) {
    if (s.to <= from) continue;
    if (s.from >= to) break;
    out.push_back({std::max(s.from, from), std::min(s.to, to)});
  }
  return out;
}

}  // namespace orvix
