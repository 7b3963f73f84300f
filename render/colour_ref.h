#pragma once
// The display's colour settings are colour references: red in the low byte, then green, then
// blue (0x00BBGGRR), as the main view hands them over.

#include <QColor>

#include <cstdint>

namespace orvix {

inline QColor ColourFromRef(uint32_t ref) {
  return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF),
                static_cast<int>((ref >> 16) & 0xFF));
}

}  // namespace orvix
