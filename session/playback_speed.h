#pragma once
// The playback speeds the operator steps through, in eighths of real time (as StreamState
// carries them): 1/8x, 1/4x, 1/2x, 1x, 2x, 4x, 8x and 16x.

#include <array>
#include <cstdint>

#include "link/stream_state.h"

namespace orvix {

inline constexpr std::array<uint32_t, 8> kSpeedLadder = {1, 2, 4, kNormalSpeedEighths, 16, 32, 64, 128};

// The next speed up or down the ladder; the ends stay where they are. A speed between two
// rungs goes to the nearer rung in that direction.
constexpr uint32_t FasterSpeed(uint32_t eighths) {
  for (const uint32_t rung : kSpeedLadder) {
    if (rung > eighths) return rung;
  }
  return kSpeedLadder.back();
}

constexpr uint32_t SlowerSpeed(uint32_t eighths) {
  for (auto rung = kSpeedLadder.rbegin(); rung != kSpeedLadder.rend(); ++rung) {
    if (*rung < eighths) return *rung;
  }
  return kSpeedLadder.front();
}

constexpr bool IsLadderSpeed(uint32_t eighths) {
  for (const uint32_t rung : kSpeedLadder) {
    if (rung == eighths) return true;
  }
  return false;
}

}  // namespace orvix
