/*
 * Reads fields out of the client's 512-byte copy of a stream-info record and writes such records
 * for the simulator. HasStreamInfoMagic tests a body, StoreStreamInfo copies it into a
 * StreamInfoCopy, and the accessors then read little-endian words and titles at fixed offsets. A
 * zeroed copy gives zeros and empty titles.
 */
#include "wire/stream_info_record.h"

#include <algorithm>
#include <cstring>

#include "wire/byte_order.h"

namespace orvix {

uint32_t StreamInfoCopy::channelGroup() const { return ReadU32LE(bytes.data() + stream_info_offset::kChannelGroup); }
uint32_t StreamInfoCopy::date() const { return ReadU32LE(bytes.data() + stream_info_offset::kDate); }
uint32_t StreamInfoCopy::time() const { return ReadU32LE(bytes.data() + stream_info_offset::kTime); }
uint32_t StreamInfoCopy::configWords() const { return ReadU32LE(bytes.data() + stream_info_offset::kConfigWords); }

// out starts all zero and only units before the first NUL are copied, so out[14] is never written
// and the title is always terminated. An index of 4 or more gives an empty title.
CameraTitle StreamInfoCopy::title(size_t index) const {
  CameraTitle out{};
  if (index >= kTitleCount) return out;
  const uint8_t* p = bytes.data() + stream_info_offset::kTitles + index * kTitleBytes;
  for (size_t i = 0; i < kTitleUnits; ++i) {
    const char16_t unit = static_cast<char16_t>(ReadU16LE(p + 2 * i));
    if (unit == 0) break;
    out[i] = unit;
  }
  return out;
}

bool HasStreamInfoMagic(const uint8_t* body, size_t length) {
  // A null body or one shorter than 4 bytes is never taken as a record.
  return body != nullptr && length >= 4 && ReadU32LE(body + stream_info_offset::kMagic) == kStreamInfoMagic;
}

void StoreStreamInfo(const uint8_t* body, size_t length, StreamInfoCopy& copy) {
  // Longer bodies are cut at 512. The fill comes first so a shorter record keeps no bytes of the
  // one before, and the n > 0 test keeps memcpy away from an empty body.
  const size_t n = std::min(length, kStreamInfoCopySize);
  copy.bytes.fill(0);
  if (n > 0) std::memcpy(copy.bytes.data(), body, n);
}

std::vector<uint8_t> BuildStreamInfoRecord(const StreamInfoFields& f) {
  // 136 bytes is the most that fits; 137 gives an empty vector.
  if (f.configRecord.size() > kMaxConfigRecordBytes) return {};
  std::vector<uint8_t> r(kStreamInfoCopySize, 0);
  WriteU32LE(r.data() + stream_info_offset::kMagic, kStreamInfoMagic);
  WriteU32LE(r.data() + stream_info_offset::kChannelGroup, f.channelGroup);
  WriteU32LE(r.data() + stream_info_offset::kDate, f.date);
  WriteU32LE(r.data() + stream_info_offset::kTime, f.time);
  // Rounds up to whole 4-byte words: 10 bytes gives 3.
  const uint32_t words = static_cast<uint32_t>((f.configRecord.size() + 3) / 4);
  WriteU32LE(r.data() + stream_info_offset::kConfigWords, words);
  if (!f.configRecord.empty()) {
    std::memcpy(r.data() + stream_info_offset::kConfigRecord, f.configRecord.data(), f.configRecord.size());
  }
  for (size_t t = 0; t < kTitleCount; ++t) {
    uint8_t* p = r.data() + stream_info_offset::kTitles + t * kTitleBytes;
    // At most 13 units are written, so unit 13 stays zero as the terminator; a 20-unit title loses
    // 7.
    const size_t units = std::min(f.titles[t].size(), kTitleUnits - 1);
    for (size_t i = 0; i < units; ++i) WriteU16LE(p + 2 * i, f.titles[t][i]);
  }
  return r;
}

}  // namespace orvix
