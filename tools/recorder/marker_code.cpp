/*
 * Packs a marker payload into ten bytes and reads it back: a fixed first byte, the channel with
 * the recorded flag in its top bit, a 24-bit frame, 32-bit seconds and a check byte. MarkerBit
 * hands out the packed bits most significant first for painting. ReadMarker samples each block's
 * centre, rebuilds a payload and accepts it only when packing it again gives exactly the bytes
 * read.
 */
#include "tools/recorder/marker_code.h"

#include <array>

namespace orvix::recorder {
namespace {

constexpr uint8_t kMagic = 0xA5;
// The channel byte's top bit: channels need only the low five.
constexpr uint8_t kRecordedBit = 0x80;
constexpr int kBytes = kMarkerBits / 8;

std::array<uint8_t, kBytes> Pack(const MarkerPayload& p) {
  std::array<uint8_t, kBytes> b{};
  b[0] = kMagic;
  b[1] = static_cast<uint8_t>((p.channel & 0x1F) | (p.recorded ? kRecordedBit : 0));
  // Only the frame's low 24 bits travel; higher bits are dropped.
  b[2] = static_cast<uint8_t>(p.frame >> 16);
  b[3] = static_cast<uint8_t>(p.frame >> 8);
  b[4] = static_cast<uint8_t>(p.frame);
  b[5] = static_cast<uint8_t>(p.seconds >> 24);
  b[6] = static_cast<uint8_t>(p.seconds >> 16);
  b[7] = static_cast<uint8_t>(p.seconds >> 8);
  b[8] = static_cast<uint8_t>(p.seconds);
  uint8_t check = 0x5A;
  // Each of the first nine bytes is folded in by rotating the check left one bit and XORing in the
  // byte.
  for (int i = 0; i < kBytes - 1; ++i) check = static_cast<uint8_t>((check << 1 | check >> 7) ^ b[i]);
  b[kBytes - 1] = check;
  return b;
}

}  // namespace

bool MarkerBit(const MarkerPayload& payload, int i) {
  const auto b = Pack(payload);
  return (b[i / 8] >> (7 - i % 8)) & 1;
}

std::optional<MarkerPayload> ReadMarker(const std::function<int(int x, int y)>& brightness) {
  std::array<uint8_t, kBytes> b{};
  for (int i = 0; i < kMarkerBits; ++i) {
    const int col = i % kMarkerColumns;
    const int row = i / kMarkerColumns;
    const int x = kMarkerLeft + col * kMarkerCell + kMarkerCell / 2;
    // For i = 17: column 1, row 1, sampled at (19, 33), its bit stored as bit 6 of byte 2.
    const int y = kMarkerTop + row * kMarkerCell + kMarkerCell / 2;
    if (brightness(x, y) >= 128) b[i / 8] |= static_cast<uint8_t>(1u << (7 - i % 8));
  }
  MarkerPayload p;
  p.channel = b[1] & 0x1F;
  p.recorded = (b[1] & kRecordedBit) != 0;
  p.frame = (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 8) | b[4];
  p.seconds = (uint32_t{b[5]} << 24) | (uint32_t{b[6]} << 16) | (uint32_t{b[7]} << 8) | b[8];
  // Comparing the whole repacked array also refuses a channel byte with bit 5 or 6 set, which Pack
  // never writes.
  if (b[0] != kMagic || Pack(p) != b) return std::nullopt;
  return p;
}

}  // namespace orvix::recorder
