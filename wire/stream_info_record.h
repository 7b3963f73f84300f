#pragma once
// The stream-info record: a stream's channel group, date and time, the four camera titles
// and the embedded set-up record with the H.264 parameter sets. Little-endian. The client
// keeps a copy of at most 512 bytes of it; nothing beyond byte 511 exists for the client.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvix {

inline constexpr size_t kStreamInfoCopySize = 512;
inline constexpr uint32_t kStreamInfoMagic = 0x414B4954;  // "TIKA" read as a little-endian u32

namespace stream_info_offset {
inline constexpr size_t kMagic = 0;
inline constexpr size_t kChannelGroup = 16;
inline constexpr size_t kDate = 60;
inline constexpr size_t kTime = 64;
inline constexpr size_t kConfigWords = 180;
inline constexpr size_t kConfigRecord = 184;
inline constexpr size_t kTitles = 320;
}  // namespace stream_info_offset

inline constexpr size_t kTitleBytes = 28;
inline constexpr size_t kTitleUnits = kTitleBytes / 2;  // 14 UTF-16 code units
inline constexpr size_t kTitleCount = 4;
// The set-up record must end before the titles start.
inline constexpr size_t kMaxConfigRecordBytes = stream_info_offset::kTitles - stream_info_offset::kConfigRecord;
static_assert(stream_info_offset::kTitles + kTitleCount * kTitleBytes + 80 == kStreamInfoCopySize);

// A title as the display holds it: up to 14 code units and a terminating NUL.
using CameraTitle = std::array<char16_t, kTitleUnits + 1>;
// The four titles of a channel group, in the order of its cameras.
using CameraTitles = std::array<CameraTitle, kTitleCount>;

// The client's copy of the last stream-info record whose magic matched.
struct StreamInfoCopy {
  std::array<uint8_t, kStreamInfoCopySize> bytes{};

  uint32_t channelGroup() const;
  uint32_t date() const;
  uint32_t time() const;
  uint32_t configWords() const;
  // Title `index` (0..3), cut at 14 code units when the recorder left out the NUL.
  CameraTitle title(size_t index) const;
};

// True when a body of `length` bytes starts with "TIKA".
bool HasStreamInfoMagic(const uint8_t* body, size_t length);

// Copies at most 512 bytes of a stream-info body; the rest of the copy is zero.
void StoreStreamInfo(const uint8_t* body, size_t length, StreamInfoCopy& copy);

// Writing records, for the recorder simulator and tests.
struct StreamInfoFields {
  uint32_t channelGroup = 0;
  uint32_t date = 0;
  uint32_t time = 0;
  std::array<std::u16string, kTitleCount> titles;  // each cut to 13 units so a NUL follows
  std::vector<uint8_t> configRecord;               // a media record; at most 136 bytes
};

// A 512-byte stream-info record. Returns an empty vector when the set-up record does not fit
// between its offset and the titles.
std::vector<uint8_t> BuildStreamInfoRecord(const StreamInfoFields& fields);

}  // namespace orvix
