#pragma once
// A wall as its file gives it: the recorders it shows, the tiles in the operator's order,
// the grid and the tour. Channels are counted from 1, as operators see them; a tile for every
// channel of a recorder stays one "all" tile here, because how many channels a recorder has
// is known only once it is connected (the tile plan expands it).

#include <cstdint>
#include <string>
#include <vector>

namespace orvix::wall {

// The channel of a tile that stands for every channel of its recorder.
inline constexpr int kAllChannels = 0;
// The most channels a recorder has.
inline constexpr int kMaxChannel = 16;
// The grid's side when the file leaves the layout out: the smallest grid that holds the tiles.
inline constexpr int kLayoutByTileCount = 0;

struct WallRecorder {
  std::string name;          // the section's name as written, for display
  std::string address;       // name or IP address, as written
  uint16_t port = 0;
  std::string id;            // login ID
  std::string passwordFile;  // empty when not given; a relative path is taken from the wall file's folder
  int line = 0;              // the section header's line
};

struct WallTile {
  int recorder = 0;  // index into WallFile::recorders
  int channel = 0;   // 1..16, or kAllChannels
  bool all() const { return channel == kAllChannels; }
};

struct WallFile {
  std::string path;                      // as it was given to the parser
  int layoutSide = kLayoutByTileCount;   // 1..4 cells a side, or kLayoutByTileCount
  int tourSeconds = 0;                   // seconds per page; 0: no tour
  std::vector<WallTile> tiles;           // in the file's order; never empty
  std::vector<WallRecorder> recorders;   // in the file's order
  std::vector<std::string> warnings;     // "FILE:LINE: text", for the log
};

}  // namespace orvix::wall
