#pragma once
// A channel group g (0..3) is the four channels 4g+1 .. 4g+4. Requests carry it either as a
// mask word (four bits per group, starting at bit 16) or as a single bit.

#include <cstdint>

namespace orvix {

inline constexpr int kChannelGroupCount = 4;
inline constexpr int kChannelsPerGroup = 4;

inline constexpr bool IsValidChannelGroup(int group) { return group >= 0 && group < kChannelGroupCount; }

// g = 0: 0x000F0000 .. g = 3: 0xF0000000. Only valid groups are meaningful.
inline constexpr uint32_t GroupMaskWord(int group) { return 0x000F0000u << (4 * group); }

// g = 0: 0x01 .. g = 3: 0x08.
inline constexpr uint8_t GroupBit(int group) { return static_cast<uint8_t>(1u << group); }

}  // namespace orvix
