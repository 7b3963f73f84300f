#pragma once
// The camera scene: what a camera on a recorder sees, cheaply enough that one core paints
// four cameras in real time, and with no allocation once its tables are built. Per camera a
// textured background of its own, several textured objects of different sizes moving at
// different speeds, light that swells and fades over some seconds, and sensor noise that
// changes with every picture, so the encoder meets the motion and grain of a real camera.

#include <cstdint>

#include "tools/recorder/picture_painter.h"

namespace orvix::recorder {

// Paints the whole of `view` for `channel` at `frame`, around the channel's own colour; the
// caller draws the marker and the texts on top.
void PaintCameraScene(const ChannelView& view, uint32_t channel, uint32_t frame, Yuv colour);

}  // namespace orvix::recorder
