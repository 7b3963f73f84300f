#pragma once
// The simulator's marker of the upper-left camera, read straight from a composed frame's
// bottom-up rows as the decode thread hands it to a presenter.

#include <cstddef>
#include <optional>

#include "render/composed_frame.h"
#include "tools/recorder/marker_code.h"

namespace orvix::test {

inline std::optional<recorder::MarkerPayload> UpperLeftMarker(const ComposedFrame& f) {
  const int width = f.header.header.width, height = f.header.header.height;
  return recorder::ReadMarker([&](int x, int y) {
    const size_t at = (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    const uint8_t* p = at < f.firstBytes ? f.first + at : f.second + (at - f.firstBytes);
    return (p[0] + 2 * p[1] + p[2]) / 4;
  });
}

}  // namespace orvix::test
