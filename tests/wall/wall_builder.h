#pragma once
// Walls for the plan tests, written as the file would give them, and their connections printed
// readably when a test fails.

#include <ostream>
#include <string>
#include <vector>

#include "wall/tile_plan.h"
#include "wall/wall_file.h"

namespace orvix::wall {

inline constexpr int kA = 0;  // recorder indexes of the walls built here
inline constexpr int kB = 1;

// Connections in failure messages as "recorder/group shown upcoming (learns)".
inline void PrintTo(const GroupConnection& c, std::ostream* out) {
  *out << c.recorder << "/" << c.group << " shown " << int{c.shown} << " upcoming " << int{c.upcoming}
       << (c.learnsChannelCount ? " learns" : "");
}

inline WallFile MakeWall(std::vector<WallTile> tiles, int layoutSide = kLayoutByTileCount, int tourSeconds = 0) {
  WallFile wall;
  for (std::string name : {"a", "b"}) {  // kA, kB
    wall.recorders.emplace_back().name = std::move(name);
  }
  wall.tiles = std::move(tiles);
  wall.layoutSide = layoutSide;
  wall.tourSeconds = tourSeconds;
  return wall;
}

// `count` tiles of recorder a, channels 1, 2, ... (wrapping after 16).
inline std::vector<WallTile> TilesOfA(int count) {
  std::vector<WallTile> tiles;
  for (int i = 0; i < count; ++i) tiles.push_back({kA, i % kMaxChannel + 1});
  return tiles;
}

}  // namespace orvix::wall
