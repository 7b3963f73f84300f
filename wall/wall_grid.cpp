/*
 * Picks the page grid, and places each tile, by its index, on a page, row and column.
 */
#include "wall/wall_grid.h"

#include "wall/wall_file.h"

namespace orvix::wall {

WallGrid ChooseGrid(int layoutSide, size_t tileCount) {
  if (layoutSide >= 1 && layoutSide <= kLargestGridSide) return {layoutSide};
  int side = 1;
  while (side < kLargestGridSide && static_cast<size_t>(side * side) < tileCount) ++side;
  return {side};
}

GridCell CellOfTile(size_t index, WallGrid grid) {
  const size_t cells = static_cast<size_t>(grid.cells());
  const size_t place = index % cells;
  const size_t side = static_cast<size_t>(grid.side);
  return {static_cast<int>(index / cells), static_cast<int>(place / side), static_cast<int>(place % side)};
}

}  // namespace orvix::wall
