#pragma once
// The 20-byte little-endian header in front of every message, in both directions.

#include <cstddef>
#include <cstdint>

namespace orvix {

struct PacketHeader {
  uint16_t leadMark = 1;
  uint16_t subMark = 1;
  uint16_t messageId = 0;
  uint16_t headerLength = 20;
  uint32_t bodyLength = 0;
  uint32_t reservedA = 0;
  uint32_t reservedB = 0;
};

inline constexpr size_t kPacketHeaderSize = 20;

namespace header_offset {
inline constexpr size_t kLeadMark = 0;
inline constexpr size_t kSubMark = 2;
inline constexpr size_t kMessageId = 4;
inline constexpr size_t kHeaderLength = 6;
inline constexpr size_t kBodyLength = 8;
inline constexpr size_t kReservedA = 12;
inline constexpr size_t kReservedB = 16;
}  // namespace header_offset

static_assert(header_offset::kReservedB + 4 == kPacketHeaderSize);

// Reads the 20 bytes at `bytes`.
PacketHeader ReadPacketHeader(const uint8_t* bytes);

// Writes the header into the 20 bytes at `bytes`.
void WritePacketHeader(const PacketHeader& header, uint8_t* bytes);

// A header as the client sends it: both marks 1, headerLength 20, reserved words 0.
PacketHeader MakeHeader(uint16_t messageId, uint32_t bodyLength);

// Both marks 1: the only check the client makes of a received header.
inline bool HasValidMarks(const PacketHeader& h) { return h.leadMark == 1 && h.subMark == 1; }

}  // namespace orvix
