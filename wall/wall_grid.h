#pragma once
// The wall's grid: square pages of 1, 4, 9 or 16 cells, filled row by row.

#include <cstddef>

namespace orvix::wall {

inline constexpr int kLargestGridSide = 4;

struct WallGrid {
  int side = 1;  // cells a side
  int cells() const { return side * side; }
  bool operator==(const WallGrid&) const = default;
};

// The file's layout when it gives one (`layoutSide` 1..4); otherwise the smallest grid that
// holds `tileCount` tiles on one page, and 4x4 pages when no grid does.
WallGrid ChooseGrid(int layoutSide, size_t tileCount);

struct GridCell {
  int page = 0;
  int row = 0;
  int column = 0;
  bool operator==(const GridCell&) const = default;
};

// Where the tile at `index` (0-based, in the wall's order) falls: page after page, each filled
// row by row from the top left.
GridCell CellOfTile(size_t index, WallGrid grid);

}  // namespace orvix::wall
