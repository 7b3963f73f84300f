#pragma once
// The values of the wall file's keys, each read alone. Every function returns false with a
// message for the operator in `error` (the caller puts the file and line before it).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvix::wall {

// layout=: "1x1" .. "4x4" (an upper-case X too) gives the side; empty gives kLayoutByTileCount.
bool ParseLayout(std::string_view value, int& side, std::string& error);

// tour=: whole seconds per page, 0 .. kMaxTourSeconds; empty is 0, no tour.
inline constexpr int kMaxTourSeconds = 24 * 60 * 60;
bool ParseTour(std::string_view value, int& seconds, std::string& error);

// port=: 1..65535.
bool ParsePort(std::string_view value, uint16_t& port, std::string& error);

// One item of tiles=, "recorder:channel" or "recorder:all", with spaces allowed around the
// recorder and the channel. The recorder is left as written; it is looked up by the caller.
struct TileItem {
  std::string recorder;
  int channel = 0;  // 1..kMaxChannel, or kAllChannels
};
bool ParseTileList(std::string_view value, std::vector<TileItem>& items, std::string& error);

}  // namespace orvix::wall
