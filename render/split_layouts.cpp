/*
 * Holds the fixed grid and pane data of the eleven split layouts and expands it into a LayoutTable
 * whose columns and rows are packed into 4-bit halves of a byte. BuildLayoutTable must run first:
 * LayoutPanes reads the grid, paneCount and packed positions it leaves, and only fills in pixel
 * sizes for a window. PaneStyleFor picks each pane's border and title size from its layout and
 * pane index.
 */
#include "render/split_layouts.h"

#include <cstddef>
#include <initializer_list>

namespace orvix {
namespace {

struct PaneCell {
  uint8_t column, row, columns, rows;
};

struct LayoutData {
  uint8_t columns, rows;
  int channelCount;
  std::initializer_list<PaneCell> panes;
};

// Cells listed row by row for the plain grids are generated; the uneven ones are written out.
const LayoutData& Data(int layout) {
  // An empty pane list marks a plain grid whose panes BuildLayoutTable generates; entry 0 has no
  // grid and no panes yet takes one channel.
  static const LayoutData kData[kLayoutCount] = {
      {0, 0, 1, {}},
      {1, 1, 1, {{0, 0, 1, 1}}},
      {2, 2, 4, {}},
      {3, 3, 9, {}},
      {4, 4, 16, {}},
      {5, 5, 25, {}},
      {3, 3, 6, {{0, 0, 2, 2}, {2, 0, 1, 1}, {2, 1, 1, 1}, {0, 2, 1, 1}, {1, 2, 1, 1}, {2, 2, 1, 1}}},
      {4, 4, 7,
       {{0, 0, 2, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}, {2, 2, 1, 1}, {3, 2, 1, 1}, {2, 3, 1, 1},
        {3, 3, 1, 1}}},
      {4, 4, 8,
       {{0, 0, 3, 3}, {3, 0, 1, 1}, {3, 1, 1, 1}, {3, 2, 1, 1}, {0, 3, 1, 1}, {1, 3, 1, 1},
        {2, 3, 1, 1}, {3, 3, 1, 1}}},
      {4, 4, 10,
       {{0, 0, 2, 2}, {2, 0, 2, 2}, {0, 2, 1, 1}, {1, 2, 1, 1}, {2, 2, 1, 1}, {3, 2, 1, 1},
        {0, 3, 1, 1}, {1, 3, 1, 1}, {2, 3, 1, 1}, {3, 3, 1, 1}}},
      {4, 4, 10,
       {{0, 0, 2, 2}, {2, 0, 1, 1}, {3, 0, 1, 1}, {2, 1, 1, 1}, {3, 1, 1, 1}, {0, 2, 1, 1},
        {1, 2, 1, 1}, {2, 2, 2, 2}, {0, 3, 1, 1}, {1, 3, 1, 1}}},
  };
  // The index is not checked here, so callers pass only 0..kLayoutCount-1.
  return kData[layout];
}

}  // namespace

int LayoutChannelCount(int layout) {
  return layout >= 0 && layout < kLayoutCount ? Data(layout).channelCount : 0;
}

LayoutTable BuildLayoutTable() {
  LayoutTable table;
  for (int l = 0; l < kLayoutCount; ++l) {
    const LayoutData& d = Data(l);
    SplitLayout& layout = table[l];
    // Columns go in the low 4 bits and rows in the high 4, so a 3x3 grid packs to 0x33.
    layout.grid = static_cast<uint8_t>(d.columns | (d.rows << 4));
    // The vector is sized by channelCount, which equals the listed or generated pane count; for
    // layout 0 it is one zero entry.
    layout.panes.assign(static_cast<size_t>(d.channelCount), PaneRect{});
    auto place = [&](size_t i, PaneCell c) {
      layout.panes[i].position = static_cast<uint8_t>(c.column | (c.row << 4));
      layout.panes[i].span = static_cast<uint8_t>(c.columns | (c.rows << 4));
    };
    if (l == 0) {
      layout.paneCount = 0;
    } else if (d.panes.size() == 0) {  // a plain grid, row by row
      layout.paneCount = static_cast<uint8_t>(d.columns * d.rows);
      for (uint8_t r = 0; r < d.rows; ++r) {
        for (uint8_t c = 0; c < d.columns; ++c) place(r * d.columns + c, {c, r, 1, 1});
      }
    } else {
      layout.paneCount = static_cast<uint8_t>(d.panes.size());
      size_t i = 0;
      for (const PaneCell& c : d.panes) place(i++, c);
    }
  }
  return table;
}

void LayoutPanes(LayoutTable& table, int width, int height) {
  // Layout 0 is skipped because its grid is 0 and dividing by its columns and rows would divide by
  // zero.
  for (int l = 1; l < kLayoutCount; ++l) {
    SplitLayout& layout = table[l];
    const unsigned columns = layout.grid & 0x0F;
    const unsigned rows = layout.grid >> 4;
    // Integer division drops the remainder: width 1000 over 3 columns gives 333, leaving one
    // unused pixel at the right.
    layout.cellWidth = static_cast<uint16_t>(static_cast<unsigned>(width) / columns);
    layout.cellHeight = static_cast<uint16_t>(static_cast<unsigned>(height) / rows);
    for (int i = 0; i < layout.paneCount; ++i) {
      PaneRect& p = layout.panes[i];
      p.left = static_cast<uint16_t>((p.position & 0x0F) * layout.cellWidth);
      // Edges lie a whole span past left and top: column 2 spanning 1 with cellWidth 333 runs from
      // 666 to 999.
      p.right = static_cast<uint16_t>(p.left + (p.span & 0x0F) * layout.cellWidth);
      p.top = static_cast<uint16_t>((p.position >> 4) * layout.cellHeight);
      p.bottom = static_cast<uint16_t>(p.top + (p.span >> 4) * layout.cellHeight);
    }
  }
}

// More panes mean thinner borders and smaller titles; the large panes of the uneven layouts (pane
// 0 of layout 8 spans 3x3) get bigger titles, and layout 0 or unknown layouts take the default.
PaneStyle PaneStyleFor(int layout, int pane) {
  switch (layout) {
    case 1: return {4, 16};
    case 2: return {3, 12};
    case 3: return {3, 10};
    case 4: return {2, 8};
    case 5: return {1, 7};
    case 6: return {3, pane == 0 ? 12 : 10};
    case 7: return {3, pane <= 2 ? 12 : 8};
    case 8: return {3, pane == 0 ? 14 : 8};
    case 9: return {3, pane <= 1 ? 12 : 8};
    case 10: return {3, pane == 0 || pane == 7 ? 12 : 8};
    default: return {2, 8};
  }
}

}  // namespace orvix
