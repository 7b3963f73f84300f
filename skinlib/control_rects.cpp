#include "skinlib/control_rects.h"

#include <array>

namespace orvix {
namespace {

struct Entry {
  bool present;
  OrvixSkinRect rect;
};

constexpr Entry R(int32_t l, int32_t t, int32_t r, int32_t b) { return {true, {l, t, r, b}}; }
constexpr Entry kNone{false, {0, 0, 0, 0}};

// Slot 0 is index 1. Index 25 names no control; it stays empty so the later indices keep
// their numbers.
constexpr std::array<Entry, kLastSkinIndex> kTable = {{
    // 1..16: channel buttons, a 4 x 4 block of 40 x 28 cells.
    R(681, 512, 721, 540), R(727, 512, 767, 540), R(773, 512, 813, 540), R(819, 512, 859, 540),
    R(681, 544, 721, 572), R(727, 544, 767, 572), R(773, 544, 813, 572), R(819, 544, 859, 572),
    R(681, 576, 721, 604), R(727, 576, 767, 604), R(773, 576, 813, 604), R(819, 576, 859, 604),
    R(681, 608, 721, 636), R(727, 608, 767, 636), R(773, 608, 813, 636), R(819, 608, 859, 636),
    R(27, 560, 143, 592),   // 17 connect
    R(27, 602, 143, 634),   // 18 disconnect
    R(780, 450, 818, 484),  // 19 split 1
    R(822, 450, 860, 484),  // 20 split 4
    R(820, 14, 862, 56),    // 21 exit
    R(151, 560, 267, 592),  // 22 freeze
    R(680, 450, 718, 484),  // 23 pause
    R(722, 450, 760, 484),  // 24 play
    kNone,                  // 25
    R(10, 531, 658, 547),   // 26 position slider
    R(6, 0, 22, 16),        // 27
    R(523, 560, 639, 592),  // 28 search
    R(399, 560, 515, 592),  // 29 live
    R(447, 623, 460, 635),  // 30 time down
    R(447, 611, 460, 623),  // 31 time up
    R(275, 560, 391, 592),  // 32 unfreeze
    R(0, 0, 880, 660),      // 33 whole form
    R(14, 48, 654, 528),    // 34 video display
    R(720, 117, 866, 135),  // 35 address edit
    R(720, 138, 866, 156),  // 36 port edit
    R(720, 159, 866, 177),  // 37 user ID edit
    R(720, 180, 866, 198),  // 38 password edit
    R(674, 206, 866, 430),  // 39 information panel
    R(610, 612, 623, 625),  // 40 audio check box
    R(223, 611, 270, 634),  // 41 year
    R(274, 611, 305, 634),  // 42 month
    R(309, 611, 340, 634),  // 43 day
    R(344, 611, 375, 634),  // 44 hour
    R(379, 611, 410, 634),  // 45 minute
    R(414, 611, 445, 634),  // 46 second
    R(464, 610, 495, 635),  // 47 search time
    R(686, 216, 856, 232),  // 48 recorded start caption
    R(686, 232, 856, 248),  // 49 recorded start time
    R(686, 256, 856, 272),  // 50 recorded end caption
    R(686, 272, 856, 288),  // 51 recorded end time
    R(686, 300, 856, 316),  // 52 mode label
    R(686, 384, 856, 400),  // 53 status line
    R(684, 404, 864, 424),  // 54 progress dots
    R(786, 316, 856, 332),  // 55 right state label
    R(686, 316, 756, 332),  // 56 left state label
    R(686, 20, 856, 36),    // 57 version text
}};

}  // namespace

std::optional<OrvixSkinRect> ControlRect(int skinIndex) {
  if (skinIndex < kFirstSkinIndex || skinIndex > kLastSkinIndex) return std::nullopt;
  const Entry& e = kTable[static_cast<size_t>(skinIndex - kFirstSkinIndex)];
  if (!e.present) return std::nullopt;
  return e.rect;
}

}  // namespace orvix
