#pragma once
// The ground truth of the events scene: every motion event of the recording as it stands at
// start-up, all cameras, as a JSON array for scripts that check a motion search:
//   [{"camera": 3, "start": "2026-01-10 11:50:02.417", "end": "2026-01-10 11:50:13.902",
//     "box": {"x": 0, "y": 71, "width": 262, "height": 40},
//     "start_box": {"x": 0, "y": 120, "width": 25, "height": 40}}, ...]
// Times are on the recorder's shown clock (its zone offset and daylight saving applied), the
// clock the viewer shows and orvix-export's --from reads; boxes are in the camera's own
// pixels, its quarter of the group picture: "box" holds all the object covered during the
// event, "start_box" where it was first seen.

#include <string>
#include <vector>

#include "tools/recorder/motion_events.h"
#include "tools/recorder/options.h"
#include "tools/recorder/recording.h"

namespace orvix::recorder {

// The events of the recording, in the order they start: the gap holds none.
std::vector<MotionEvent> RecordedEvents(const MotionEventScript& script, const Recording& recording);

// The whole file's text.
std::string EventsJson(const std::vector<MotionEvent>& events, const RecorderOptions& options);

// Writes the file whole or not at all (a temporary file beside it, then renamed over it).
// False with `error` set when it cannot be written.
bool WriteEventsFile(const std::string& path, const MotionEventScript& script, const Recording& recording,
                     const RecorderOptions& options, std::string& error);

}  // namespace orvix::recorder
