#pragma once
// Where a jump of playback lands: a number of seconds back or forward from the moment shown,
// kept within the recording when its first and last moments are known.

#include <optional>

#include "link/link_event.h"
#include "session/control_outcome.h"
#include "wire/packed_date_time.h"

namespace orvix {

struct JumpLanding {
  PackedMoment moment;              // recorder time
  std::optional<StatusWord> edge;   // kRecordingStart or kRecordingEnd when it stopped there
};

// None when `from` is not a moment that can be counted.
std::optional<JumpLanding> JumpTarget(PackedMoment from, int seconds, const std::optional<RecordRange>& range);

}  // namespace orvix
