/*
 * Takes apart and builds the big-endian media records. The header readers check the declared sizes
 * against the bytes really present. ExtractPayload then picks a copy rule from the stream type and
 * sample flags, and WalkUnits rewrites length-prefixed H.264 units into start-code form.
 * FindNextUnit and StartCodeUnitType split and classify that start-code output, while
 * WriteMediaRecord and AppendLengthPrefixedUnit build the same layout in reverse.
 */
#include "wire/media_record.h"

#include <cstring>

#include "wire/byte_order.h"

namespace orvix {
namespace {

// The four-byte code is tried first, so 00 00 00 01 reports length 4 even though its last three
// bytes also form a three-byte code. Both tests check the bound before reading.
bool HasStartCodeAt(const uint8_t* b, uint32_t length, uint32_t p, uint32_t& codeLength) {
  if (p + 4 <= length && b[p] == 0 && b[p + 1] == 0 && b[p + 2] == 0 && b[p + 3] == 1) {
    codeLength = 4;
    return true;
  }
  if (p + 3 <= length && b[p] == 0 && b[p + 1] == 0 && b[p + 2] == 1) {
    codeLength = 3;
    return true;
  }
  return false;
}

// Walks length-prefixed units, writing each wanted one in start-code form. A unit whose
// declared length runs past the payload ends the walk; so does one that would not fit `out`.
uint32_t WalkUnits(const uint8_t* p, uint32_t remaining, bool parameterSetsOnly, uint8_t* out,
                   size_t outCapacity) {
  uint32_t written = 0;
  while (remaining >= 4) {
    const uint32_t n = ReadU32BE(p);
    // remaining is at least 4 here, so remaining - 4 cannot wrap. A unit claiming more bytes than
    // follow ends the walk, keeping what was already written.
    if (n > remaining - 4) break;
    // The unit type is the low five bits of the unit's first byte. An empty unit gets type 0, so
    // it is kept only when all units are wanted.
    const uint8_t type = n > 0 ? (p[4] & 0x1F) : 0;
    if (!parameterSetsOnly || type == kUnitTypeSps || type == kUnitTypePps) {
      // Each written unit costs its length plus a four-byte start code, the same size as the
      // prefix it replaces: a 10-byte unit takes 14 bytes of `out`.
      if (static_cast<size_t>(written) + 4 + n > outCapacity) break;
      std::memcpy(out + written, kStartCode, 4);
      std::memcpy(out + written + 4, p + 4, n);
      written += n + 4;
    }
    remaining -= n + 4;
    p += n + 4;
  }
  return written;
}

}  // namespace

uint32_t RecordPayloadLength(const uint8_t* header) {
  if (header[media_record_offset::kInlineFlagByte] & BOX_INLINE) {
    return ReadU32BE(header + media_record_offset::kBoxSize) - static_cast<uint32_t>(kInlineRecordHeaderSize);
  }
  return ReadU32BE(header + media_record_offset::kPayloadSize);
}

bool ReadMediaRecordFixedFields(const uint8_t* record, size_t length, MediaRecordHeader& h) {
  h = {};
  if (record == nullptr || length < kInlineRecordHeaderSize) return false;
  h.boxSize = ReadU32BE(record + media_record_offset::kBoxSize);
  h.boxTag = ReadU32BE(record + media_record_offset::kBoxTag);
  h.isInline = (record[media_record_offset::kInlineFlagByte] & BOX_INLINE) != 0;
  h.streamType = ReadU16BE(record + media_record_offset::kStreamType);
  h.sampleFlags = ReadU32BE(record + media_record_offset::kSampleFlags);
  h.timeStamp = ReadU32BE(record + media_record_offset::kTimeStamp);
  return true;
}

bool ReadMediaRecordHeader(const uint8_t* record, size_t length, MediaRecordHeader& h) {
  if (!ReadMediaRecordFixedFields(record, length, h)) return false;
  h.headerSize = h.isInline ? kInlineRecordHeaderSize : kFullRecordHeaderSize;
  // Both checks come before RecordPayloadLength reads anything. The full header's payload size
  // field lies at bytes 28..31, so a 24-byte record without BOX_INLINE fails here, and a boxSize
  // below 24 never reaches the wrapping subtraction.
  if (h.boxSize < kInlineRecordHeaderSize || length < h.headerSize) return false;
  h.payloadLength = RecordPayloadLength(record);
  // Written as a subtraction from length, which is at least headerSize at this point, so the test
  // cannot overflow.
  return h.payloadLength <= length - h.headerSize;
}

uint32_t ExtractPayload(const uint8_t* record, size_t length, uint8_t* out, size_t outCapacity) {
  MediaRecordHeader h;
  if (!ReadMediaRecordHeader(record, length, h)) return 0;
  const uint8_t* p = record + h.headerSize;
  uint32_t remaining = h.payloadLength;
  const bool unitStream = h.streamType == 2 || h.streamType == 5;

  // A set-up record keeps only its parameter-set units, and only for the unit stream types 2 and
  // 5. When SAMPLE_META is also set, a leading 16-byte metadata block is skipped first.
  if (h.sampleFlags & SAMPLE_CONFIG) {
    if (!unitStream) return 0;
    if (h.sampleFlags & SAMPLE_META) {
      if (remaining < kSampleMetaSize) return 0;
      remaining -= kSampleMetaSize;
      p += kSampleMetaSize;
    }
    return WalkUnits(p, remaining, true, out, outCapacity);
  }
  switch (h.streamType) {
    case 1:
    case 3:
    case kStreamTypeAudio:
      // A copied type is taken whole or not at all: a payload larger than `out` gives 0 rather
      // than a cut-short copy.
      if (remaining > outCapacity) return 0;
      if (remaining > 0) std::memcpy(out, p, remaining);
      return remaining;
    case kStreamTypeVideo:
    case 5:
      return WalkUnits(p, remaining, false, out, outCapacity);
    default:
      return 0;
  }
}

uint32_t FindNextUnit(const uint8_t* buffer, uint32_t length) {
  uint32_t codeLength = 0;
  uint32_t first = 0;
  while (first < length && !HasStartCodeAt(buffer, length, first, codeLength)) ++first;
  if (first >= length) return 0;
  for (uint32_t m = first + codeLength; m < length; ++m) {
    uint32_t ignored;
    if (HasStartCodeAt(buffer, length, m, ignored)) return m;
  }
  return length;
}

uint8_t StartCodeUnitType(const uint8_t* unit, uint32_t n) {
  if (n >= 5 && unit[0] == 0 && unit[1] == 0 && unit[2] == 0 && unit[3] == 1) return unit[4] & 0x1F;
  if (n >= 4 && unit[0] == 0 && unit[1] == 0 && unit[2] == 1) return unit[3] & 0x1F;
  return 0;
}

void WriteMediaRecord(const MediaRecordFields& f, const uint8_t* payload, size_t payloadLength,
                      std::vector<uint8_t>& out) {
  const size_t headerSize = f.isInline ? kInlineRecordHeaderSize : kFullRecordHeaderSize;
  // assign zeroes the whole record, so every byte not written below, such as the version and the
  // other box flag bits, stays 0.
  out.assign(headerSize + payloadLength, 0);
  uint8_t* r = out.data();
  // boxSize counts the whole record, header included, so an inline record's payload length reads
  // back as boxSize - 24.
  WriteU32BE(r + media_record_offset::kBoxSize, static_cast<uint32_t>(out.size()));
  WriteU32BE(r + media_record_offset::kBoxTag, kBoxTagQbox);
  r[media_record_offset::kInlineFlagByte] = f.isInline ? BOX_INLINE : 0;
  WriteU16BE(r + media_record_offset::kStreamType, f.streamType);
  WriteU16BE(r + media_record_offset::kStreamId, f.streamId);
  WriteU32BE(r + media_record_offset::kSampleFlags, f.sampleFlags);
  WriteU32BE(r + media_record_offset::kTimeStamp, f.timeStamp);
  // Only the 32-byte header has room for the payload size field; an inline record carries its
  // length in boxSize alone.
  if (!f.isInline) WriteU32BE(r + media_record_offset::kPayloadSize, static_cast<uint32_t>(payloadLength));
  if (payloadLength > 0) std::memcpy(r + headerSize, payload, payloadLength);
}

void AppendLengthPrefixedUnit(std::vector<uint8_t>& payload, const uint8_t* unit, size_t length) {
  uint8_t prefix[4];
  WriteU32BE(prefix, static_cast<uint32_t>(length));
  payload.insert(payload.end(), prefix, prefix + 4);
  payload.insert(payload.end(), unit, unit + length);
}

}  // namespace orvix
