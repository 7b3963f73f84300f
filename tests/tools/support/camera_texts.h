#pragma once
// Where a camera's texts cover the scene: the marker with the date and time at the top left
// and the large number in the middle are drawn over whatever is behind them, so a test that
// looks for an object of the scene looks where they are not.

#include "tools/recorder/motion_events.h"
#include "tools/recorder/picture_painter.h"

namespace orvix::test {

inline bool ClearOfCameraTexts(const recorder::PixelBox& b, int cameraWidth, int cameraHeight) {
  auto meets = [&](int x0, int y0, int x1, int y1) {
    return b.x < x1 && x0 < b.x + b.width && b.y < y1 && y0 < b.y + b.height;
  };
  const recorder::NumberPlacement n = recorder::ChannelNumberPlacement(cameraWidth, cameraHeight);
  return !meets(0, 0, 136, 100) && !meets(n.left - 2 * n.dot, n.top - 2 * n.dot, n.left + 13 * n.dot, n.top + 9 * n.dot);
}

}  // namespace orvix::test
