#include "tools/recorder/scene_background.h"

#include <algorithm>
#include <cmath>

namespace orvix::recorder {
namespace {

constexpr int kTextureSize = 256;  // a power of two: coordinates wrap with a mask
constexpr int kTextureMask = kTextureSize - 1;
constexpr int kNoiseLength = 1 << 16;

struct SceneTables {
  uint8_t texture[kTextureSize * kTextureSize];  // 0..255, coarse shapes with fine grain
  int8_t noise[kNoiseLength];                    // roughly normal, deviation about 3.7
};

// Smooth value noise of the given period (a divisor of the texture size), 0..1.
float ValueNoise(int x, int y, int period, uint32_t seed) {
  const int cells = kTextureSize / period;
  const int cx = x / period, cy = y / period;
  const float fx = static_cast<float>(x % period) / static_cast<float>(period);
  const float fy = static_cast<float>(y % period) / static_cast<float>(period);
  auto lattice = [&](int ix, int iy) {
    const auto key = static_cast<uint32_t>((ix % cells) * 7919 + (iy % cells) * 104729) ^ seed;
    return static_cast<float>(SceneHash(key) & 0xFF) / 255.0f;
  };
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float top = lattice(cx, cy) + (lattice(cx + 1, cy) - lattice(cx, cy)) * sx;
  const float bottom = lattice(cx, cy + 1) + (lattice(cx + 1, cy + 1) - lattice(cx, cy + 1)) * sx;
  return top + (bottom - top) * sy;
}

void Build(SceneTables& t) {
  for (int y = 0; y < kTextureSize; ++y) {
    for (int x = 0; x < kTextureSize; ++x) {
      const float v = 0.5f * ValueNoise(x, y, 64, 11) + 0.3f * ValueNoise(x, y, 16, 23) +
                      0.2f * ValueNoise(x, y, 4, 37);
      t.texture[y * kTextureSize + x] = static_cast<uint8_t>(std::clamp(v * 255.0f, 0.0f, 255.0f));
    }
  }
  uint32_t state = 0x2545F491u;
  for (int i = 0; i < kNoiseLength; ++i) {
    int sum = 0;
    for (int k = 0; k < 4; ++k) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      sum += static_cast<int>(state & 0xFF);
    }
    t.noise[i] = static_cast<int8_t>((sum - 510) / 40);
  }
}

const SceneTables& Tables() {
  static SceneTables tables;
  static const bool built = (Build(tables), true);
  (void)built;
  return tables;
}

uint8_t ClampChroma(int v) { return static_cast<uint8_t>(std::clamp(v, 16, 240)); }

// The stretch of sensor noise for one row of one picture: a place in the noise table that
// changes with every picture, so no two pictures share their grain.
const int8_t* NoiseRow(const SceneTables& t, uint32_t frame, uint32_t channel, uint32_t row, int width) {
  const auto room = static_cast<uint32_t>(kNoiseLength - width);
  return t.noise + SceneHash(frame * 0x9E3779B1U + channel * 65537U + row) % room;
}

// row[x] = lit texture value plus noise, for x in [x0, x1); the texture row is read from
// column `textureX` on, in runs that need no wrap so the compiler can vectorise them.
void PaintLumaRun(uint8_t* row, int x0, int x1, const uint8_t* textureRow, int textureX, int mean, int contrastShift,
                  int gain, const int8_t* noise) {
  for (int x = x0; x < x1;) {
    const int from = (textureX + x - x0) & kTextureMask;
    const int n = std::min(x1 - x, kTextureSize - from);
    const uint8_t* tex = textureRow + from;
    uint8_t* out = row + x;
    const int8_t* grain = noise + x;
    for (int i = 0; i < n; ++i) {
      const int lit = ((mean + ((tex[i] - 128) * 3 >> contrastShift)) * gain >> 8) + grain[i];
      out[i] = static_cast<uint8_t>(lit < 16 ? 16 : lit > 235 ? 235 : lit);
    }
    x += n;
  }
}

}  // namespace

uint32_t SceneHash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

int SceneLightGain(uint32_t channel, uint32_t frame) {
  const double phase = 2.0 * M_PI * static_cast<double>(frame % 360) / 360.0 + channel;
  return 256 + static_cast<int>(40.0 * std::sin(phase));
}

void PaintSceneBackground(const ChannelView& c, uint32_t channel, uint32_t frame, Yuv colour, int gain) {
  const SceneTables& t = Tables();
  const int bgX = static_cast<int>(channel * 37) & kTextureMask;
  const int bgY = static_cast<int>(channel * 91) & kTextureMask;
  // Every pixel gets its grain from the last pass that paints it: the background, or a box
  // in front of it.
  for (int y = 0; y < c.height; ++y) {
    const uint8_t* tex = t.texture + ((y + bgY) & kTextureMask) * kTextureSize;
    PaintLumaRun(c.y + y * c.yStride, 0, c.width, tex, bgX, colour.y, 2, gain,
                 NoiseRow(t, frame, channel, static_cast<uint32_t>(y), c.width));
  }
  for (int y = 0; y < c.height / 2; ++y) {
    const uint8_t* tex = t.texture + ((2 * y + bgX) & kTextureMask) * kTextureSize;
    const int8_t* noise = NoiseRow(t, frame ^ 0x5A5A5A5AU, channel, static_cast<uint32_t>(y), c.width);
    uint8_t* u = c.u + y * c.cStride;
    uint8_t* v = c.v + y * c.cStride;
    for (int x = 0; x < c.width / 2; ++x) {
      const int shade = (tex[(2 * x + bgY) & kTextureMask] - 128) >> 3;
      u[x] = ClampChroma(colour.u + shade + (noise[x] >> 1));
      v[x] = ClampChroma(colour.v - shade + (noise[2 * x + 1] >> 1));
    }
  }
}

void PaintSceneBox(const ChannelView& c, const SceneBox& b, uint32_t channel, uint32_t frame, int gain) {
  const SceneTables& t = Tables();
  const int x0 = std::max(0, b.x), x1 = std::min(c.width, b.x + b.width);
  const int y0 = std::max(0, b.y), y1 = std::min(c.height, b.y + b.height);
  if (x0 >= x1 || y0 >= y1) return;
  // The texture moves with the box, as the surface of a real object does, also where the
  // box is only partly in view.
  const int textureX = (b.textureX + x0 - b.x) & kTextureMask;
  for (int y = y0; y < y1; ++y) {
    const uint8_t* tex = t.texture + ((y - b.y + b.textureY) & kTextureMask) * kTextureSize;
    PaintLumaRun(c.y + y * c.yStride, x0, x1, tex, textureX, b.luma, b.contrastShift, gain,
                 NoiseRow(t, frame, channel, static_cast<uint32_t>(y), c.width));
  }
  for (int y = y0 / 2; y < y1 / 2; ++y) {
    std::fill(c.u + y * c.cStride + x0 / 2, c.u + y * c.cStride + x1 / 2, b.u);
    std::fill(c.v + y * c.cStride + x0 / 2, c.v + y * c.cStride + x1 / 2, b.v);
  }
}

}  // namespace orvix::recorder
