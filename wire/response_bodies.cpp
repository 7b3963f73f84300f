/*
 * Reads and writes the fixed-layout response bodies at the offsets the header declares, with
 * multi-byte fields little-endian. Readers take arrays of the exact size by reference, so the
 * caller must already hold that many bytes. Every writer first zeroes the whole body, so bytes
 * without a field come out zero. The record range and the search result share the four-word
 * helpers, since both have the same shape.
 */
#include "wire/response_bodies.h"

#include <cstring>

#include "wire/byte_order.h"

namespace orvix {
namespace {

// Byte order is month, week, weekday, day, hour; WriteRule writes the same order, so a rule
// round-trips.
DstRuleBytes ReadRule(const uint8_t* p) { return {p[0], p[1], p[2], p[3], p[4]}; }

void WriteRule(const DstRuleBytes& r, uint8_t* p) {
  p[0] = r.month;
  p[1] = r.week;
  p[2] = r.weekday;
  p[3] = r.day;
  p[4] = r.hour;
}

// Range and search result share one shape: four u32 at offsets 0, 4, 8, 12 and 8 unread bytes.
void ReadFourWords(const uint8_t* body, uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) {
  a = ReadU32LE(body + 0);
  b = ReadU32LE(body + 4);
  c = ReadU32LE(body + 8);
  d = ReadU32LE(body + 12);
}

// The memset covers the whole 24 bytes, so the eight bytes after offset 16 are zero.
void WriteFourWords(uint8_t* body, size_t size, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  std::memset(body, 0, size);
  WriteU32LE(body + 0, a);
  WriteU32LE(body + 4, b);
  WriteU32LE(body + 8, c);
  WriteU32LE(body + 12, d);
}

}  // namespace

DeviceInfo ParseDeviceInfo(const uint8_t (&body)[kDeviceInfoBodySize]) {
  DeviceInfo info;
  info.channelCount = ReadU32LE(body + device_info_offset::kChannelCount);
  info.videoStandard = ReadU32LE(body + device_info_offset::kVideoStandard);
  return info;
}

void WriteDeviceInfo(const DeviceInfo& info, uint8_t (&body)[kDeviceInfoBodySize]) {
  // sizeof on the array reference is 52, so the full body is cleared, including bytes with no
  // field.
  std::memset(body, 0, sizeof body);
  WriteU32LE(body + device_info_offset::kChannelCount, info.channelCount);
  WriteU32LE(body + device_info_offset::kVideoStandard, info.videoStandard);
}

RecordRange ParseRecordRange(const uint8_t (&body)[kRecordRangeBodySize]) {
  RecordRange r;
  ReadFourWords(body, r.firstDate, r.firstTime, r.lastDate, r.lastTime);
  return r;
}

void WriteRecordRange(const RecordRange& r, uint8_t (&body)[kRecordRangeBodySize]) {
  WriteFourWords(body, sizeof body, r.firstDate, r.firstTime, r.lastDate, r.lastTime);
}

SearchResult ParseSearchResult(const uint8_t (&body)[kSearchResultBodySize]) {
  SearchResult s;
  ReadFourWords(body, s.date, s.time, s.echoA, s.echoB);
  return s;
}

void WriteSearchResult(const SearchResult& s, uint8_t (&body)[kSearchResultBodySize]) {
  WriteFourWords(body, sizeof body, s.date, s.time, s.echoA, s.echoB);
}

TimeInfo ParseTimeInfo(const uint8_t (&area)[kTimeInfoAreaSize]) {
  TimeInfo t;
  // Kept unsigned: an offset of -60 arrives as 0xFFFFFFC4 and stays that value until the clock
  // reads it as signed.
  t.zoneOffset = ReadU32LE(area + time_info_offset::kZoneOffset);
  // Any non-zero byte counts as in use; the writer only ever writes 1.
  t.dstInUse = area[time_info_offset::kDstInUse] != 0;
  t.start = ReadRule(area + time_info_offset::kStartRule);
  t.end = ReadRule(area + time_info_offset::kEndRule);
  // The signed cast makes byte 0xFF read as -1 minutes rather than 255.
  t.dstShift = static_cast<int8_t>(area[time_info_offset::kDstShift]);
  return t;
}

// Writes the 18-byte body while the reader takes the 32-byte area, so an 18-byte body read back
// needs the rest of the area zero; bytes 0 and 5 are never written.
void WriteTimeInfo(const TimeInfo& t, uint8_t (&body)[kTimeInfoBodySize]) {
  std::memset(body, 0, sizeof body);
  WriteU32LE(body + time_info_offset::kZoneOffset, t.zoneOffset);
  body[time_info_offset::kDstInUse] = t.dstInUse ? 1 : 0;
  WriteRule(t.start, body + time_info_offset::kStartRule);
  WriteRule(t.end, body + time_info_offset::kEndRule);
  body[time_info_offset::kDstShift] = static_cast<uint8_t>(t.dstShift);
}

}  // namespace orvix
