#include "tools/recorder/events_scene.h"

#include "tools/recorder/scene_background.h"

namespace orvix::recorder {

void PaintEventsScene(const ChannelView& c, uint32_t channel, uint32_t frame, Yuv colour,
                      const MotionEventScript* script, int64_t momentMs) {
  const int gain = SceneLightGain(channel, frame);
  PaintSceneBackground(c, channel, frame, colour, gain);
  if (!script) return;
  const auto event = script->EventAt(channel, momentMs);
  if (!event) return;
  const PixelBox place = EventBoxAt(*event, momentMs, c.width, c.height);
  SceneBox box;
  box.x = place.x;
  box.y = place.y;
  box.width = place.width;
  box.height = place.height;
  box.textureX = static_cast<int>(event->look & 0xFF);
  box.textureY = static_cast<int>((event->look >> 8) & 0xFF);
  // Far from the background in brightness and of the opposite hue, so the object stands out
  // from the texture and the light changes as a real intruder does.
  const int shade = static_cast<int>((event->look >> 16) % 31) - 15;
  box.luma = (colour.y < 128 ? 205 : 55) + shade;
  box.contrastShift = 3;
  box.u = static_cast<uint8_t>(256 - colour.u);
  box.v = static_cast<uint8_t>(256 - colour.v);
  PaintSceneBox(c, box, channel, frame, gain);
}

}  // namespace orvix::recorder
