#pragma once
// The form's layout: where each skinned control sits on the 880 x 660 form, by skin index.

#include <optional>

#include "skinlib/skin_exports.h"

namespace orvix {

inline constexpr int kFirstSkinIndex = 1;
inline constexpr int kLastSkinIndex = 57;

// The rectangle of skin index 1..57; none for 0, the unused 25, and anything above 57.
std::optional<OrvixSkinRect> ControlRect(int skinIndex);

}  // namespace orvix
