#pragma once
// Camera pictures made up in the test: a fixed textured background, seeded sensor noise that
// differs in every picture, light that can change over the whole picture, and boxes,
// blinking markers and a seven-segment seconds digit drawn on top.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "motion/luma_view.h"

namespace orvix::test {

class SyntheticScene {
 public:
  SyntheticScene(int width, int height, uint32_t seed = 1, float noiseSigma = 3.0f)
      : width_(width), height_(height), texture_(Size()), picture_(Size()), noise_(1 << 18) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> grain(-12, 12);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const float shade = 100.0f + 45.0f * std::sin(x * 0.09f) * std::cos(y * 0.13f) + grain(rng);
        texture_[Index(x, y)] = shade;
      }
    }
    std::normal_distribution<float> gauss(0.0f, noiseSigma);
    for (float& n : noise_) n = gauss(rng);
    noiseStart_ = std::uniform_int_distribution<size_t>(0, noise_.size() - 1);
    rng_.seed(seed + 1);
  }

  // Starts a picture: the background under light gain x + offset, with fresh noise added when
  // the picture is taken.
  SyntheticScene& Begin(float gain = 1.0f, float offset = 0.0f) {
    for (size_t i = 0; i < picture_.size(); ++i) picture_[i] = texture_[i] * gain + offset;
    return *this;
  }

  // A box of its own pattern, about level bright on average.
  SyntheticScene& Box(int x, int y, int width, int height, float level = 190.0f) {
    for (int row = std::max(0, y); row < std::min(height_, y + height); ++row) {
      for (int column = std::max(0, x); column < std::min(width_, x + width); ++column) {
        picture_[Index(column, row)] = level + (((row / 3 + column / 3) & 1) ? 10.0f : -10.0f);
      }
    }
    return *this;
  }

  // A seven-segment digit, segment strokes of thickness t, drawn bright on dark.
  SyntheticScene& Digit(int x, int y, int width, int height, int value) {
    static constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const int t = std::max(2, width / 5);
    Box(x, y, width, height, 20.0f);
    const int middle = y + height / 2 - t / 2;
    const struct { int x, y, w, h; } strokes[7] = {
        {x, y, width, t},                       // a: top
        {x + width - t, y, t, height / 2},      // b: upper right
        {x + width - t, y + height / 2, t, height / 2},  // c: lower right
        {x, y + height - t, width, t},          // d: bottom
        {x, y + height / 2, t, height / 2},     // e: lower left
        {x, y, t, height / 2},                  // f: upper left
        {x, middle, width, t},                  // g: middle
    };
    for (int s = 0; s < 7; ++s) {
      if (kSegments[value % 10] & (1 << s)) Fill(strokes[s].x, strokes[s].y, strokes[s].w, strokes[s].h, 235.0f);
    }
    return *this;
  }

  // The background seen through something slightly brighter (or darker): every pixel of the
  // box moves by delta, so the box differs from what was there by exactly that much.
  SyntheticScene& Brighten(int x, int y, int width, int height, float delta) {
    for (int row = std::max(0, y); row < std::min(height_, y + height); ++row) {
      for (int column = std::max(0, x); column < std::min(width_, x + width); ++column) {
        picture_[Index(column, row)] += delta;
      }
    }
    return *this;
  }

  SyntheticScene& Fill(int x, int y, int width, int height, float level) {
    for (int row = std::max(0, y); row < std::min(height_, y + height); ++row) {
      for (int column = std::max(0, x); column < std::min(width_, x + width); ++column) {
        picture_[Index(column, row)] = level;
      }
    }
    return *this;
  }

  // Ends the picture: adds noise, rounds to 8 bits and hands out a view of it.
  LumaView Take() {
    luma_.resize(picture_.size());
    size_t n = noiseStart_(rng_);
    for (size_t i = 0; i < picture_.size(); ++i) {
      const float value = picture_[i] + noise_[n];
      n = n + 1 == noise_.size() ? 0 : n + 1;
      luma_[i] = static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
    }
    return {luma_.data(), width_, height_, width_};
  }

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  size_t Size() const { return static_cast<size_t>(width_) * height_; }
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }

  int width_;
  int height_;
  std::vector<float> texture_;
  std::vector<float> picture_;
  std::vector<float> noise_;  // drawn once; each picture starts at a random place in it
  std::vector<uint8_t> luma_;
  std::mt19937 rng_;
  std::uniform_int_distribution<size_t> noiseStart_;
};

}  // namespace orvix::test
