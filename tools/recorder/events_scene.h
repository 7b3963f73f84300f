#pragma once
// The events scene: the camera scene's textured, noisy background and slow light, still but
// for the scripted motion events, so a motion search can be checked against what happened.

#include <cstdint>

#include "tools/recorder/motion_events.h"
#include "tools/recorder/picture_painter.h"

namespace orvix::recorder {

// Paints the whole of `view` for `channel`: the background at `frame` (light and grain) and
// the object of the event at `momentMs`, if one is on (none without a script). The caller draws the marker and the
// texts on top.
void PaintEventsScene(const ChannelView& view, uint32_t channel, uint32_t frame, Yuv colour,
                      const MotionEventScript* script, int64_t momentMs);

}  // namespace orvix::recorder
