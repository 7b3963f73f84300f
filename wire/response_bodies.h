#pragma once
// The fixed-layout response bodies: what the client reads of them, and (for the recorder
// simulator and tests) how they are written. Offsets are from the start of the body.

#include <cstddef>
#include <cstdint>

namespace orvix {

// RSP_DEVICE_INFO: the client always takes exactly 52 body bytes.
inline constexpr size_t kDeviceInfoBodySize = 52;
namespace device_info_offset {
inline constexpr size_t kChannelCount = 16;
inline constexpr size_t kVideoStandard = 20;
}  // namespace device_info_offset

struct DeviceInfo {
  uint32_t channelCount = 0;   // 4, 8 or 16
  uint32_t videoStandard = 0;  // 0 = NTSC, anything else = PAL
  bool isPal() const { return videoStandard != 0; }
};

DeviceInfo ParseDeviceInfo(const uint8_t (&body)[kDeviceInfoBodySize]);
void WriteDeviceInfo(const DeviceInfo& info, uint8_t (&body)[kDeviceInfoBodySize]);

// RSP_RECORD_RANGE: exactly 24 body bytes.
inline constexpr size_t kRecordRangeBodySize = 24;
struct RecordRange {
  uint32_t firstDate = 0, firstTime = 0;
  uint32_t lastDate = 0, lastTime = 0;
};
RecordRange ParseRecordRange(const uint8_t (&body)[kRecordRangeBodySize]);
void WriteRecordRange(const RecordRange& range, uint8_t (&body)[kRecordRangeBodySize]);

// RSP_SEARCH_RESULT: exactly 24 body bytes. The two echo words mean something only to the
// recorder; the client sends them back unchanged in REQ_PLAY_START.
inline constexpr size_t kSearchResultBodySize = 24;
struct SearchResult {
  uint32_t date = 0, time = 0;
  uint32_t echoA = 0, echoB = 0;
};
SearchResult ParseSearchResult(const uint8_t (&body)[kSearchResultBodySize]);
void WriteSearchResult(const SearchResult& found, uint8_t (&body)[kSearchResultBodySize]);

// RSP_ERROR: the client keeps at most 40 body bytes; the code is the u16 at offset 0.
inline constexpr size_t kErrorAreaSize = 40;

// RSP_TIME_INFO: the client keeps at most 32 body bytes and reads the first 18.
inline constexpr size_t kTimeInfoAreaSize = 32;
inline constexpr size_t kTimeInfoBodySize = 18;
namespace time_info_offset {
inline constexpr size_t kZoneOffset = 1;  // u32, unaligned
inline constexpr size_t kDstInUse = 6;
inline constexpr size_t kStartRule = 7;   // 5 bytes
inline constexpr size_t kEndRule = 12;    // 5 bytes
inline constexpr size_t kDstShift = 17;   // signed byte
}  // namespace time_info_offset
static_assert(time_info_offset::kDstShift + 1 == kTimeInfoBodySize);

// A daylight-saving rule as five bytes: month, week (1..5, 5 = last; 0 = fixed date),
// weekday (0 = Sunday), day of month (fixed dates), hour.
struct DstRuleBytes {
  uint8_t month = 0, week = 0, weekday = 0, day = 0, hour = 0;

  friend bool operator==(const DstRuleBytes&, const DstRuleBytes&) = default;
};

struct TimeInfo {
  uint32_t zoneOffset = 0;  // minutes, read by the clock as a signed value
  bool dstInUse = false;
  DstRuleBytes start;
  DstRuleBytes end;
  int8_t dstShift = 0;  // minutes

  friend bool operator==(const TimeInfo&, const TimeInfo&) = default;
};

// Reads the time-info area; bytes the recorder did not send are zero there.
TimeInfo ParseTimeInfo(const uint8_t (&area)[kTimeInfoAreaSize]);
void WriteTimeInfo(const TimeInfo& info, uint8_t (&body)[kTimeInfoBodySize]);

}  // namespace orvix
