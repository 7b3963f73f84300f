#pragma once
// A 5x7 block font for the large channel number and the recorded date and time.

#include <cstdint>

namespace orvix::recorder {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;

// Row bits of a glyph (bit 4 = leftmost column) for '0'..'9', '-', ':', '/' and ' '; any
// other character is blank.
const uint8_t* GlyphRows(char c);

}  // namespace orvix::recorder
