#pragma once
// Turns the pictures' verdicts into events: runs of pictures with motion, joined across pauses
// shorter than the join gap, each with the picture that moved most.
//
// An event is open from its first picture with motion. It closes at the first picture (with or
// without motion) that comes a join gap or more after its last picture with motion, or at
// Finish(). A closed event shorter than the minimum length is dropped without a word: its
// pictures were reported as peaks while it was open, and the next event's first picture will
// be reported as a peak again, so a caller keeping the peak picture simply replaces it.

#include <cstdint>
#include <optional>

#include "motion/motion_event.h"

namespace orvix {

class MotionEvents {
 public:
  struct Picture {
    int64_t index = 0;
    int64_t momentMs = 0;
    double share = 0.0;
    bool hasMotion = false;
    PixelBox box;
  };
  struct Step {
    bool newPeak = false;  // the picture is now the open event's peak
    std::optional<MotionEvent> closed;  // an event that ended before this picture
  };

  MotionEvents(int64_t joinGapMs, int64_t minimumEventMs);

  Step Add(const Picture& picture);
  // Closes the open event, if any, at the end of the span.
  std::optional<MotionEvent> Finish();
  bool open() const { return open_.has_value(); }

 private:
  std::optional<MotionEvent> Close();

  int64_t joinGapMs_;
  int64_t minimumEventMs_;
  std::optional<MotionEvent> open_;
};

}  // namespace orvix
