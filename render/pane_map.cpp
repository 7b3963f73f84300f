/*
 * Keeps the current layout number, every layout's pane rectangles and a channel-to-pane table
 * paired with a pane-to-channel table. Empty, FitWindow and Assign write both tables together, so
 * each table mirrors the other.
 */
#include "render/pane_map.h"

namespace orvix {

void PaneMap::Empty() {
  chanToPane_.fill(kNoPane);
  paneToChan_.fill(kNoPane);
}

void PaneMap::Init() {
  layout_ = 4;
  layouts_ = BuildLayoutTable();
  Empty();
}

void PaneMap::Release() {
  layout_ = 4;
  layouts_ = {};
  Empty();
}

void PaneMap::FitWindow(int width, int height) {
  layout_ = 4;
  for (int i = 0; i < kChannelCount; ++i) {
    chanToPane_[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    paneToChan_[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  }
  LayoutPanes(layouts_, width, height);
}

void PaneMap::Resize(int width, int height) { LayoutPanes(layouts_, width, height); }

uint8_t PaneMap::PaneAt(int x, int y) const {
  const SplitLayout& layout = Current();
  for (int pane = 0; pane < layout.paneCount && pane < static_cast<int>(layout.panes.size()); ++pane) {
    const PaneRect& r = layout.panes[static_cast<size_t>(pane)];
    // Right and bottom are exclusive, so a point on an edge two panes share belongs to one pane
    // only.
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return static_cast<uint8_t>(pane);
  }
  return kNoPane;
}

uint32_t PaneMap::Assign(int layout, const uint8_t* channels) {
  layout_ = layout;
  Empty();
  uint32_t mask = 0;
  for (int pane = 0; pane < LayoutChannelCount(layout); ++pane) {
    const uint8_t c = channels[pane];
    if (c >= kChannelCount) continue;  // 0xFF: an empty pane; anything else has no record
    paneToChan_[static_cast<size_t>(pane)] = c;
    chanToPane_[c] = static_cast<uint8_t>(pane);
    // Channel c sets bit c, and all 25 channels fit in 32 bits. A channel given for two panes
    // stays in both in paneToChan_, while chanToPane_ keeps the later pane.
    mask |= 1u << c;
  }
  return mask;
}

}  // namespace orvix
