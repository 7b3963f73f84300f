/*
 * Reads a snapshot of the session's stream counters, together with the decoder's picture total and
 * the record queue's count, then turns two such snapshots into the overlay's four text lines. Call
 * TakeStatisticsSample twice, some time apart, and pass the earlier sample as `before`. Rates and
 * averages come from the differences between the two samples. The queue count, the drop total and
 * the lag are taken from `now` alone.
 */
#include "session/statistics_sample.h"

#include <cstdio>
#include <cstring>

#include "session/session.h"

namespace orvix {

StatisticsSample TakeStatisticsSample(Session& session, std::chrono::steady_clock::time_point at) {
  const StreamStatistics& s = session.statistics();
  StatisticsSample sample;
  sample.at = at;
  // Each relaxed load reads its counter on its own, so the fields may come from slightly different
  // instants; for a display that is enough.
  sample.videoRecords = s.videoRecords.load(std::memory_order_relaxed);
  sample.mediaBytes = s.mediaBytes.load(std::memory_order_relaxed);
  sample.droppedRecords = s.droppedRecords.load(std::memory_order_relaxed);
  sample.picturesShown = session.decoder().Totals().pictures;
  sample.decodeNanos = s.decodeNanos.load(std::memory_order_relaxed);
  sample.decodedRecords = s.decodedRecords.load(std::memory_order_relaxed);
  sample.delayNanos = s.delayNanos.load(std::memory_order_relaxed);
  sample.delayedPictures = s.delayedPictures.load(std::memory_order_relaxed);
  sample.behindNanos = s.behindNanos.load(std::memory_order_relaxed);
  sample.recordsQueued = session.records().Count();
  return sample;
}

std::vector<std::string> StatisticsLines(const StatisticsSample& before, const StatisticsSample& now) {
  // When the elapsed time is zero or negative, every rate below comes out as 0.0 rather than
  // dividing by zero.
  const double seconds = std::chrono::duration<double>(now.at - before.at).count();
  // Totals start again with each connection: a total below its earlier look counts from 0.
  auto since = [](uint64_t earlier, uint64_t later) { return later >= earlier ? later - earlier : later; };
  // For example, 250 more video records over 2.0 s gives 125.0/S; after a reconnect, a total that
  // falls from 1000 to 300 counts as 300 new.
  auto perSecond = [&](uint64_t earlier, uint64_t later) {
    return seconds > 0 ? static_cast<double>(since(earlier, later)) / seconds : 0.0;
  };
  // For example, 30,000,000 ns spent on 10 decoded records gives 3.00 ms; with no new records the
  // average is 0.0.
  auto averageMs = [&](uint64_t nanosBefore, uint64_t nanosNow, uint64_t countBefore, uint64_t countNow) {
    const uint64_t count = since(countBefore, countNow);
    return count > 0 ? static_cast<double>(since(nanosBefore, nanosNow)) / static_cast<double>(count) / 1e6 : 0.0;
  };
  // snprintf cuts off any text longer than 95 characters instead of overrunning, so each line fits
  // the buffer.
  char line[96];
  std::vector<std::string> lines;
  std::snprintf(line, sizeof line, "RECEIVED %.1f/S  SHOWN %.1f/S", perSecond(before.videoRecords, now.videoRecords),
                perSecond(before.picturesShown, now.picturesShown));
  lines.emplace_back(line);
  // Bytes per second × 8 / 1000 gives kbit/s: 250,000 B/s shows as 2000 KBIT/S.
  std::snprintf(line, sizeof line, "%.0f KBIT/S  QUEUED %u", perSecond(before.mediaBytes, now.mediaBytes) * 8 / 1000,
                now.recordsQueued);
  lines.emplace_back(line);
  std::snprintf(line, sizeof line, "DECODE %.2f MS  DROPPED %llu",
                averageMs(before.decodeNanos, now.decodeNanos, before.decodedRecords, now.decodedRecords),
                static_cast<unsigned long long>(now.droppedRecords));
  lines.emplace_back(line);
  std::snprintf(line, sizeof line, "DELAY %.1f MS",
                averageMs(before.delayNanos, now.delayNanos, before.delayedPictures, now.delayedPictures));
  // Told only once the pictures are plainly late: a healthy link wavers by a frame or two.
  if (now.behindNanos >= kBehindShownFromNanos) {
    // The lag is appended after the delay text already in the buffer: 1,500,000,000 ns adds "
    // BEHIND 1.5 S".
    const size_t used = std::strlen(line);
    std::snprintf(line + used, sizeof line - used, "  BEHIND %.1f S", static_cast<double>(now.behindNanos) / 1e9);
  }
  lines.emplace_back(line);
  return lines;
}

}  // namespace orvix
