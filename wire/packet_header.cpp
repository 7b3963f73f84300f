/*
 * Copies PacketHeader fields to and from the 20-byte wire form one at a time at their fixed
 * offsets, so the struct's own layout and padding never matter.
 */
#include "wire/packet_header.h"

#include "wire/byte_order.h"

namespace orvix {

// Checks nothing: the caller must supply 20 readable bytes and judges the marks afterwards with
// HasValidMarks.
PacketHeader ReadPacketHeader(const uint8_t* bytes) {
  PacketHeader h;
  h.leadMark = ReadU16LE(bytes + header_offset::kLeadMark);
  h.subMark = ReadU16LE(bytes + header_offset::kSubMark);
  h.messageId = ReadU16LE(bytes + header_offset::kMessageId);
  h.headerLength = ReadU16LE(bytes + header_offset::kHeaderLength);
  h.bodyLength = ReadU32LE(bytes + header_offset::kBodyLength);
  h.reservedA = ReadU32LE(bytes + header_offset::kReservedA);
  h.reservedB = ReadU32LE(bytes + header_offset::kReservedB);
  return h;
}

void WritePacketHeader(const PacketHeader& h, uint8_t* bytes) {
  WriteU16LE(bytes + header_offset::kLeadMark, h.leadMark);
  WriteU16LE(bytes + header_offset::kSubMark, h.subMark);
  WriteU16LE(bytes + header_offset::kMessageId, h.messageId);
  WriteU16LE(bytes + header_offset::kHeaderLength, h.headerLength);
  WriteU32LE(bytes + header_offset::kBodyLength, h.bodyLength);
  WriteU32LE(bytes + header_offset::kReservedA, h.reservedA);
  WriteU32LE(bytes + header_offset::kReservedB, h.reservedB);
}

// Only the id and body length are set; every other field keeps the struct's default.
PacketHeader MakeHeader(uint16_t messageId, uint32_t bodyLength) {
  PacketHeader h;
  h.messageId = messageId;
  h.bodyLength = bodyLength;
  return h;
}

}  // namespace orvix
