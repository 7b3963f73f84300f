#pragma once
// The machine-readable marker in a fixed corner of every channel's picture: a block code of
// the channel number, the frame number and the recorded moment, readable from the client's
// pixels after compression, colour conversion and field stacking.

#include <cstdint>
#include <functional>
#include <optional>

namespace orvix::recorder {

struct MarkerPayload {
  uint32_t channel = 0;    // 1..16
  uint32_t frame = 0;      // low 24 bits of the connection's frame counter
  uint32_t seconds = 0;    // the moment the picture shows, seconds since 1970 in recorder time
  bool recorded = false;   // a recorded picture (playback) rather than a live one
  friend bool operator==(const MarkerPayload&, const MarkerPayload&) = default;
};

inline constexpr int kMarkerCell = 6;     // pixels per block side, in channel coordinates
inline constexpr int kMarkerColumns = 16;
inline constexpr int kMarkerRows = 5;     // 80 bits
inline constexpr int kMarkerLeft = 10;    // clear of the 4 outer columns the display hides
inline constexpr int kMarkerTop = 24;   // below the camera title the display draws over each pane
inline constexpr int kMarkerWidth = kMarkerColumns * kMarkerCell;
inline constexpr int kMarkerHeight = kMarkerRows * kMarkerCell;
inline constexpr int kMarkerBits = kMarkerColumns * kMarkerRows;

// Bit i (row-major, row 0 at the top) of the marker: 1 = white block, 0 = black block.
bool MarkerBit(const MarkerPayload& payload, int i);

// Reads a marker through `brightness(x, y)` (0..255, channel coordinates, y down): samples
// the centre of each block. Nothing when the magic or check byte does not match, so a
// picture that is upside down, shifted or of another channel's layout is not misread.
std::optional<MarkerPayload> ReadMarker(const std::function<int(int x, int y)>& brightness);

}  // namespace orvix::recorder
