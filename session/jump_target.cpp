/*
 * Turns the shown moment into seconds, adds the jump, holds the result within the recording's
 * first and last moments when they can be counted, and packs it back into a moment; the edge it
 * was held at goes with the landing for the status line.
 */
#include "session/jump_target.h"

#include <algorithm>
#include <cstdint>

#include "wire/calendar.h"

namespace orvix {

std::optional<JumpLanding> JumpTarget(PackedMoment from, int seconds, const std::optional<RecordRange>& range) {
  const int64_t fromSeconds = SecondsFromPacked(from.date, from.time);
  if (fromSeconds < 0) return std::nullopt;
  int64_t target = fromSeconds + seconds;
  JumpLanding landing;
  if (range) {
    const int64_t first = SecondsFromPacked(range->firstDate, range->firstTime);
    const int64_t last = SecondsFromPacked(range->lastDate, range->lastTime);
    // A bound that cannot be counted (negative) is not used, so the jump passes it.
    if (first >= 0 && target < first) {
      target = first;
      landing.edge = StatusWord::kRecordingStart;
    } else if (last >= 0 && target > last) {
      target = last;
      landing.edge = StatusWord::kRecordingEnd;
    }
  }
  const auto counted = static_cast<uint32_t>(std::clamp<int64_t>(target, 0, UINT32_MAX));
  PackDateTime(RecordFromSeconds(counted), landing.moment.date, landing.moment.time);
  return landing;
}

}  // namespace orvix
