#pragma once
// A 4:2:0 test picture whose three planes each end exactly at a guard page, with chosen strides
// (the last row of a plane is only as long as the picture, not the stride).

#include <cstdint>
#include <random>

#include "render/color_converter.h"
#include "tests/render/guarded_memory.h"

namespace orvix::test {

struct YuvPicture {
  YuvPicture(int w, int h, int lumaStride, int chromaStride)
      : width(w), height(h), lumaStride(lumaStride), chromaStride(chromaStride),
        y(PlaneBytes(lumaStride, h, w)), cb(PlaneBytes(chromaStride, h / 2, w / 2)),
        cr(PlaneBytes(chromaStride, h / 2, w / 2)) {}

  static size_t PlaneBytes(int stride, int rows, int rowBytes) {
    return static_cast<size_t>(stride) * static_cast<size_t>(rows - 1) +
           static_cast<size_t>(rowBytes);
  }

  uint8_t& Y(int x, int row) { return y.data()[static_cast<size_t>(row) * lumaStride + x]; }
  uint8_t& Cb(int x, int row) { return cb.data()[static_cast<size_t>(row) * chromaStride + x]; }
  uint8_t& Cr(int x, int row) { return cr.data()[static_cast<size_t>(row) * chromaStride + x]; }

  void FillRandom(uint32_t seed) {
    std::mt19937 rng(seed);
    for (auto* plane : {&y, &cb, &cr}) {
      for (size_t i = 0; i < plane->size(); ++i) plane->data()[i] = static_cast<uint8_t>(rng());
    }
  }

  YuvPlanes planes() { return {y.data(), cb.data(), cr.data()}; }

  int width;
  int height;
  int lumaStride;
  int chromaStride;
  GuardedMemory y;
  GuardedMemory cb;
  GuardedMemory cr;
};

}  // namespace orvix::test
