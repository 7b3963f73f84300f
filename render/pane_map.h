#pragma once
// PaneMap: which split layout the display shows, the pixel rectangles of every layout's panes
// for the window's size, and which channel sits in which pane, both ways round.
//
// Not locked itself: the display manager owns one and calls it only with its mutex held.

#include <array>
#include <cstddef>
#include <cstdint>

#include "render/split_layouts.h"

namespace orvix {

class PaneMap {
 public:
  static constexpr int kChannelCount = 25;
  static constexpr uint8_t kNoPane = 0xFF;  // also: no channel in a pane

  // Layout 4, the grid data without rectangles, no channel in any pane.
  void Init();
  // Layout 4, no layouts at all, no channel in any pane.
  void Release();
  // Layout 4 with channel i in pane i, and the rectangles of every layout for a window of
  // width x height pixels.
  void FitWindow(int width, int height);
  // The rectangles of every layout for a window now width x height pixels; the layout and the
  // channels in its panes stay.
  void Resize(int width, int height);
  // The pane of the current layout whose rectangle holds the point, or kNoPane.
  uint8_t PaneAt(int x, int y) const;
  // Takes LayoutChannelCount(layout) channel numbers for the panes of layout in order (0xFF or
  // any number without a channel record leaves a pane empty); returns the mask of the
  // channels placed.
  uint32_t Assign(int layout, const uint8_t* channels);

  int Layout() const { return layout_; }
  const SplitLayout& Current() const { return layouts_[static_cast<size_t>(layout_)]; }
  PaneStyle StyleOf(int pane) const { return PaneStyleFor(layout_, pane); }
  uint8_t PaneOf(int channel) const { return chanToPane_[static_cast<size_t>(channel)]; }
  uint8_t ChannelIn(int pane) const { return paneToChan_[static_cast<size_t>(pane)]; }

 private:
  void Empty();

  int layout_ = 4;
  LayoutTable layouts_{};
  std::array<uint8_t, kChannelCount> chanToPane_{};
  std::array<uint8_t, kChannelCount> paneToChan_{};
};

}  // namespace orvix
