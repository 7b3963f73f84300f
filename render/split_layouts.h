#pragma once
// The display's split layouts 0..10: each a grid with panes that span one or more cells, and
// the pixel rectangle of every pane once the window size is known.

#include <array>
#include <cstdint>
#include <vector>

namespace orvix {

struct PaneRect {
  uint8_t position = 0;  // low 4 bits column, high 4 bits row
  uint8_t span = 0;      // low 4 bits columns spanned, high 4 bits rows spanned
  uint16_t left = 0;
  uint16_t right = 0;
  uint16_t top = 0;
  uint16_t bottom = 0;
};

struct SplitLayout {
  uint16_t cellWidth = 0;
  uint16_t cellHeight = 0;
  uint8_t paneCount = 0;
  uint8_t grid = 0;  // low 4 bits columns, high 4 bits rows
  std::vector<PaneRect> panes;  // as many entries as SetLayout uses for this layout
};

inline constexpr int kLayoutCount = 11;
using LayoutTable = std::array<SplitLayout, kLayoutCount>;

// The fixed grid data, pixel rectangles still zero.
LayoutTable BuildLayoutTable();
// Cell sizes and pane rectangles of layouts 1..10 for a window of width x height pixels.
void LayoutPanes(LayoutTable& table, int width, int height);
// How many channels SetLayout takes for a layout (1 for layout 0, which has no panes).
int LayoutChannelCount(int layout);

struct PaneStyle {
  int penWidth;
  int fontPoints;
};
// Border pen width and title size for a pane of a layout.
PaneStyle PaneStyleFor(int layout, int pane);

}  // namespace orvix
