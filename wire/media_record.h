#pragma once
// The media record: one compressed video or audio sample in a box whose header is
// big-endian, unlike the rest of the protocol. Header 24 bytes when BOX_INLINE is set,
// otherwise 32 bytes with an explicit payload size.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvix {

inline constexpr uint32_t kBoxTagQbox = 0x71626F78;  // "qbox"
inline constexpr size_t kInlineRecordHeaderSize = 24;
inline constexpr size_t kFullRecordHeaderSize = 32;

namespace media_record_offset {
inline constexpr size_t kBoxSize = 0;
inline constexpr size_t kBoxTag = 4;
inline constexpr size_t kVersion = 8;
inline constexpr size_t kBoxFlags = 9;  // 24 bits
inline constexpr size_t kInlineFlagByte = 11;
inline constexpr size_t kStreamType = 12;
inline constexpr size_t kStreamId = 14;
inline constexpr size_t kSampleFlags = 16;
inline constexpr size_t kTimeStamp = 20;
inline constexpr size_t kPayloadSize = 28;  // only without BOX_INLINE
}  // namespace media_record_offset

inline constexpr uint32_t BOX_INLINE = 0x01;
inline constexpr uint32_t SAMPLE_CONFIG = 0x01;
inline constexpr uint32_t SAMPLE_SYNC_POINT = 0x04;
inline constexpr uint32_t SAMPLE_META = 0x40;
inline constexpr size_t kSampleMetaSize = 16;

enum StreamType : uint16_t {
  kStreamTypeVideo = 2,  // H.264 units with length prefixes; the only type shown
  kStreamTypeAudio = 6,  // audio samples copied as they are
};

// H.264 unit types the client gives meaning to.
inline constexpr uint8_t kUnitTypeSps = 7;
inline constexpr uint8_t kUnitTypePps = 8;
inline constexpr uint8_t kSupplementalUnitFirstByte = 0x06;
inline constexpr uint8_t kStartCode[4] = {0, 0, 0, 1};

// The header fields the client reads.
struct MediaRecordHeader {
  uint32_t boxSize = 0;
  uint32_t boxTag = 0;
  bool isInline = false;
  uint16_t streamType = 0;
  uint32_t sampleFlags = 0;
  uint32_t timeStamp = 0;
  size_t headerSize = 0;      // 24 or 32
  uint32_t payloadLength = 0; // as declared
};

// The payload length the header declares: boxSize - 24 with BOX_INLINE (wrapping when
// boxSize < 24), else the payload size field. Needs 24 readable bytes, 32 without BOX_INLINE.
uint32_t RecordPayloadLength(const uint8_t* header);

// Reads the header of a record of `length` bytes. Fails when the header does not fit, when
// boxSize is below 24, or when the declared payload runs past the record's real end: such a
// record is never taken apart.
bool ReadMediaRecordHeader(const uint8_t* record, size_t length, MediaRecordHeader& header);

// Reads only the fields at fixed places in the first 24 bytes: boxSize, the tag, the inline
// flag, the stream type, the sample flags and the time stamp (headerSize and payloadLength are
// left 0). None of them depends on boxSize or the payload size, so they stand in a record whose
// sizes ReadMediaRecordHeader refuses. Fails only when the record is shorter than 24 bytes.
bool ReadMediaRecordFixedFields(const uint8_t* record, size_t length, MediaRecordHeader& header);

// Copies the record's payload into `out` as the stream type and flags say: video units are
// turned from length-prefixed into start-code form (parameter sets only, for a set-up
// record), audio and the other copied types are taken unchanged. Returns the bytes written;
// 0 for a record that yields nothing or fails ReadMediaRecordHeader. Never writes more than
// `outCapacity` bytes: a unit that would not fit ends the walk.
uint32_t ExtractPayload(const uint8_t* record, size_t length, uint8_t* out, size_t outCapacity);

// Splits a start-code byte stream: the bytes from the start of `buffer` up to the second
// start code, `length` when there is no second one, 0 when there is none at all. Only start
// codes lying wholly inside `length` bytes count, so nothing past the buffer is read.
uint32_t FindNextUnit(const uint8_t* buffer, uint32_t length);

// The H.264 unit type of a unit that opens with a three- or four-byte start code; 0 (not a
// unit type in use) when the `n` bytes do not open with one.
uint8_t StartCodeUnitType(const uint8_t* unit, uint32_t n);

// Writing records, for the recorder simulator and tests.
struct MediaRecordFields {
  uint16_t streamType = kStreamTypeVideo;
  uint16_t streamId = 0;
  uint32_t sampleFlags = 0;
  uint32_t timeStamp = 0;
  bool isInline = true;
};

// Replaces `out` with a record holding the given payload (reusing its capacity).
void WriteMediaRecord(const MediaRecordFields& fields, const uint8_t* payload, size_t payloadLength,
                      std::vector<uint8_t>& out);

// Appends one H.264 unit with its big-endian length prefix to a unit payload.
void AppendLengthPrefixedUnit(std::vector<uint8_t>& payload, const uint8_t* unit, size_t length);

}  // namespace orvix
