#include "tools/recorder/camera_scene.h"

#include <algorithm>

#include "tools/recorder/scene_background.h"

namespace orvix::recorder {
namespace {

constexpr int kObjects = 6;

// Where an object moving at `speed` pixels per frame from `start` is, bouncing between 0 and
// `room`.
int Bounce(int start, int speed, uint32_t frame, int room) {
  if (room <= 0) return 0;
  const auto span = static_cast<uint64_t>(2 * room);
  const auto travelled = (static_cast<uint64_t>(start) + static_cast<uint64_t>(speed) * frame) % span;
  const auto pos = static_cast<int>(travelled);
  return pos < room ? pos : 2 * room - pos;
}

SceneBox PlaceObject(uint32_t channel, int index, uint32_t frame, const ChannelView& c) {
  const uint32_t h = SceneHash(channel * 131 + static_cast<uint32_t>(index) * 977 + 5);
  // Sizes from a twentieth to a third of the picture's height, larger ones first (behind).
  const int side = std::max(4, c.height * (kObjects + 1 - index) / (3 * kObjects + 3));
  SceneBox o;
  o.width = std::min(c.width, side + static_cast<int>(h % static_cast<uint32_t>(side)));
  o.height = std::min(c.height, side);
  // Speeds scale with the picture, so a larger camera shows the same motion.
  const int scale = std::max(1, c.width / 352);
  const int vx = (1 + static_cast<int>(h >> 8) % 6) * scale;
  const int vy = (static_cast<int>(h >> 12) % 4) * scale;
  o.x = Bounce(static_cast<int>(h >> 16) % std::max(1, c.width), vx, frame, c.width - o.width);
  o.y = Bounce(static_cast<int>(h >> 20) % std::max(1, c.height), vy, frame, c.height - o.height);
  o.textureX = static_cast<int>(h & 0xFF);
  o.textureY = static_cast<int>((h >> 4) & 0xFF);
  o.luma = 40 + static_cast<int>((h >> 24) % 180);
  o.contrastShift = 3;
  o.u = static_cast<uint8_t>(64 + (h >> 3) % 128);
  o.v = static_cast<uint8_t>(64 + (h >> 11) % 128);
  return o;
}

}  // namespace

void PaintCameraScene(const ChannelView& c, uint32_t channel, uint32_t frame, Yuv colour) {
  const int gain = SceneLightGain(channel, frame);
  PaintSceneBackground(c, channel, frame, colour, gain);
  for (int i = 0; i < kObjects; ++i) PaintSceneBox(c, PlaceObject(channel, i, frame, c), channel, frame, gain);
}

}  // namespace orvix::recorder
