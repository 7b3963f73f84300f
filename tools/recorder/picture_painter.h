#pragma once
// Paints the one picture that carries a group's four channels. With the field layout the
// upper two channels sit side by side on the even rows and the lower two on the odd rows
// (chroma rows likewise: even chroma rows belong to the upper channels), because the client
// splits each picture into its even and odd fields and stacks them with the even field on
// top; each channel then shows as an ordinary quadrant, right side up.

#include <cstdint>
#include <optional>

#include "tools/recorder/motion_events.h"
#include "tools/recorder/options.h"

namespace orvix::recorder {

// A planar 4:2:0 picture to paint into; the painter never allocates.
struct PictureBuffer {
  uint8_t* planes[3] = {nullptr, nullptr, nullptr};  // Y, Cb, Cr
  int strides[3] = {0, 0, 0};
  int width = 0;   // multiple of 16
  int height = 0;  // multiple of 4
};

struct Yuv {
  uint8_t y, u, v;
};

// The background colour of channel 1..16: sixteen hues, far enough apart to tell apart
// after compression.
Yuv ChannelColour(uint32_t channel);

// One channel's area of the picture seen as an ordinary picture of its own: in the field
// layout its rows are every other picture row, so the strides are doubled.
struct ChannelView {
  uint8_t* y;
  uint8_t* u;
  uint8_t* v;
  int yStride, cStride;
  int width, height;  // luma size; chroma is half of each
};

// Where a channel of the given size shows its large two-digit number: the left and top edge
// of the first digit and the side of one dot of the 5x7 font, in channel coordinates.
struct NumberPlacement {
  int left, top, dot;
};
NumberPlacement ChannelNumberPlacement(int width, int height);

struct ChannelContent {
  uint32_t channel = 0;      // 1..16
  uint32_t frame = 0;        // counts up per frame on the connection
  uint32_t seconds = 0;      // moment shown, seconds since 1970 (UTC)
  bool recorded = false;     // playback: the marker says the picture is a recorded one
  uint32_t millis = 0;       // how far into that second the picture is, 0..999
  const MotionEventScript* events = nullptr;  // the events scene's script
};

// Paints the four channels of `group` (channels 4g+1 .. 4g+4) in `scene`. Every scene keeps
// each channel's marker, moment and large channel number readable. The events scene needs
// `events` and places its objects by the moment, `seconds` plus `millis`.
void PaintGroupPicture(const PictureBuffer& picture, PictureLayout layout, int group, uint32_t frame,
                       uint32_t seconds, bool recorded, Scene scene = Scene::kStill,
                       const MotionEventScript* events = nullptr, uint32_t millis = 0);

}  // namespace orvix::recorder
