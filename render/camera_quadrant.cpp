#include "render/camera_quadrant.h"

namespace orvix {

QRect CameraQuadrant(int camera, int width, int height) {
  if (camera < 0 || camera > 3 || width < 2 || height < 2) return {};
  const bool left = camera % 2 == 0;
  const bool upper = camera < 2;
  const int x = left ? 0 : width / 2;
  const int y = upper ? 0 : height / 2;
  return QRect(x, y, left ? width / 2 : width - width / 2, upper ? height / 2 : height - height / 2);
}

FrameRegion CameraFrameRegion(int camera, int width, int height, int hiddenColumns) {
  const QRect quadrant = CameraQuadrant(camera, width, height);
  if (quadrant.isEmpty()) return {};
  const bool left = camera % 2 == 0;
  // Rows count from the bottom of the picture in memory.
  const int rowFrom = height - (quadrant.y() + quadrant.height());
  return {quadrant.x() + (left ? hiddenColumns : 0), quadrant.x() + quadrant.width() - (left ? 0 : hiddenColumns),
          rowFrom, rowFrom + quadrant.height()};
}

WovenCamera CameraInWovenPicture(int camera, int width, int height) {
  // The stacked picture's quadrant, its rows counted within its field (each field has
  // height / 2 whole rows: decoded pictures are of even height).
  const QRect quadrant = CameraQuadrant(camera, width, height);
  if (quadrant.isEmpty()) return {};
  return {quadrant.x(), camera < 2 ? 0 : 1, quadrant.width(), height / 2};
}

}  // namespace orvix
