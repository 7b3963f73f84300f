#pragma once
// What the camera-like scenes share: a textured background of each camera's own, light that
// swells and fades over some seconds, sensor noise that changes with every picture, and
// textured boxes painted over it with the same light and grain. The tables are built once;
// painting never allocates.

#include <cstdint>

#include "tools/recorder/picture_painter.h"

namespace orvix::recorder {

// A well-mixed 32-bit hash: the scenes draw every "random" choice from it, so a picture is a
// pure function of what it shows.
uint32_t SceneHash(uint32_t x);

// The light of `channel` at `frame`, in 1/256: it swells and fades over about twelve seconds,
// each camera in its own phase.
int SceneLightGain(uint32_t channel, uint32_t frame);

// Paints all of `view` with the channel's textured background around `colour`, lit by
// `gain`, with this picture's grain.
void PaintSceneBackground(const ChannelView& view, uint32_t channel, uint32_t frame, Yuv colour, int gain);

// A textured box in front of the background; parts outside the view are left out.
struct SceneBox {
  int x = 0, y = 0, width = 0, height = 0;
  int textureX = 0, textureY = 0;  // where its surface starts in the texture
  int luma = 128;                  // mean brightness before the light
  int contrastShift = 3;           // texture contrast: larger is flatter
  uint8_t u = 128, v = 128;
};
void PaintSceneBox(const ChannelView& view, const SceneBox& box, uint32_t channel, uint32_t frame, int gain);

}  // namespace orvix::recorder
