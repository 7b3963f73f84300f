/*
 * Checks the split-layout table for a 640 x 480 window. BuildLayoutTable gives the per-layout pane
 * and channel counts, and LayoutPanes then fills each pane's rectangle for a window size. The
 * first test reads rectangles only after LayoutPanes has run; the second checks counts straight
 * from the built table.
 */
#include "render/split_layouts.h"

#include <gtest/gtest.h>

namespace orvix {
namespace {

// One expected pane rectangle, keyed by layout number and pane index within that layout.
struct PaneCase {
  int layout, pane;
  int left, top, right, bottom;
};

// Pane rectangles of a 640 x 480 window (cell sizes by unsigned division, so 3 x 3 cells are
// 213 x 160 and their right-hand panes end at 639).
constexpr PaneCase kPanes[] = {
    {1, 0, 0, 0, 640, 480},     {2, 0, 0, 0, 320, 240},     {2, 1, 320, 0, 640, 240},
    {2, 2, 0, 240, 320, 480},   {2, 3, 320, 240, 640, 480}, {3, 8, 426, 320, 639, 480},
    {5, 24, 512, 384, 640, 480}, {6, 0, 0, 0, 426, 320},    {6, 5, 426, 320, 639, 480},
    {7, 2, 0, 240, 320, 480},   {8, 0, 0, 0, 480, 360},     {8, 3, 480, 240, 640, 360},
    {9, 1, 320, 0, 640, 240},   {9, 9, 480, 360, 640, 480}, {10, 7, 320, 240, 640, 480},
    {10, 9, 160, 360, 320, 480},
};

TEST(SplitLayoutsTest, PanesCoverTheirCellsForA640By480Window) {
  LayoutTable table = BuildLayoutTable();
  LayoutPanes(table, 640, 480);
  for (const PaneCase& c : kPanes) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << " pane " << c.pane);
    const PaneRect& p = table[static_cast<size_t>(c.layout)].panes[static_cast<size_t>(c.pane)];
    EXPECT_EQ(p.left, c.left);
    EXPECT_EQ(p.top, c.top);
    EXPECT_EQ(p.right, c.right);
    EXPECT_EQ(p.bottom, c.bottom);
  }
}

TEST(SplitLayoutsTest, PaneCountsAndChannelCounts) {
  const LayoutTable table = BuildLayoutTable();
  // Layout 0 has no panes but one channel, so its panes vector still holds one rectangle: its size
  // follows the channel count, not paneCount.
  const int panes[kLayoutCount] = {0, 1, 4, 9, 16, 25, 6, 7, 8, 10, 10};
  const int channels[kLayoutCount] = {1, 1, 4, 9, 16, 25, 6, 7, 8, 10, 10};
  for (int l = 0; l < kLayoutCount; ++l) {
    EXPECT_EQ(table[static_cast<size_t>(l)].paneCount, panes[l]) << l;
    EXPECT_EQ(LayoutChannelCount(l), channels[l]) << l;
    EXPECT_EQ(table[static_cast<size_t>(l)].panes.size(), static_cast<size_t>(channels[l]));
  }
  // Layout 11, one past the counts listed, gives zero channels.
  EXPECT_EQ(LayoutChannelCount(11), 0);
  EXPECT_EQ(PaneStyleFor(10, 7).fontPoints, 12);
  // Layout 42, far out of range, still yields a style, with pen width 2.
  EXPECT_EQ(PaneStyleFor(42, 0).penWidth, 2);
}

}  // namespace
}  // namespace orvix
