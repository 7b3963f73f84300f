/*
 * Turns each overlay kind's anchor rule into a rectangle on the area it is drawn over. Places
 * given on the 640 x 480 form are scaled to the real picture size.
 */
#include "render/overlay_kinds.h"

#include <algorithm>

namespace orvix {
namespace {

constexpr int kPaneInset = 4;
constexpr int kCornerInset = 4;

}  // namespace

QRect ScaledFromForm(const QRect& p, const QSize& size) {
  if (size == kFormPictureSize) return p;
  const int w = size.width(), h = size.height();
  const int formW = kFormPictureSize.width(), formH = kFormPictureSize.height();
  // Each edge is scaled on its own, with right + 1 and bottom + 1 used as exclusive ends so that
  // places which touch keep touching. On 1280 x 960, the stamp's 90..533 becomes 180..1067.
  return QRect(QPoint(p.left() * w / formW, p.top() * h / formH),
               QPoint((p.right() + 1) * w / formW - 1, (p.bottom() + 1) * h / formH - 1));
}

QRect OverlayPlace(OverlayKind kind, const QRect& area, const QSize& content) {
  const OverlayKindRule& rule = RuleOf(kind);
  switch (rule.anchor) {
    case OverlayAnchor::kPaneTopLeft: {
      const int left = area.left() + kPaneInset;
      const int right = area.left() + area.width() - kPaneInset;
      // A pane 300 wide runs from left + 4 to left + 296, so a sixth is 292 / 6 = 48 and the title
      // box is 192 wide.
      const int sixth = std::max(right - left, 0) / 6;
      return QRect(left, area.top() + kPaneInset, 4 * sixth, content.height());
    }
    case OverlayAnchor::kFormPlace:
      return ScaledFromForm(rule.formPlace, area.size()).translated(area.topLeft());
    case OverlayAnchor::kMiddleBand: {
      // At least 12 pixels, so a small area still gets a band; a height of 480 gives a band 60
      // high.
      const int height = std::max(12, area.height() / 8);
      return QRect(area.left(), area.top() + (area.height() - height) / 2, area.width(), height);
    }
    case OverlayAnchor::kTopRightCorner:
      return QRect(QPoint(area.left() + area.width() - content.width() - kCornerInset, area.top() + kCornerInset),
                   content);
    case OverlayAnchor::kCentre:
      return QRect(QPoint(area.left() + (area.width() - content.width()) / 2,
                          area.top() + (area.height() - content.height()) / 2),
                   content);
  }
  // Reached only for an anchor value outside the enum.
  return area;
}

}  // namespace orvix
