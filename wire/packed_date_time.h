#pragma once
// `PackedDate` (year << 16 | month << 8 | day) and `PackedTime` (hour << 24 | minute << 16 |
// second << 8): how the recorder carries a date and a time inside message bodies.

#include <cstdint>

#include "wire/date_time_record.h"

namespace orvix {

// A recorder date and time as the requests carry them.
struct PackedMoment {
  uint32_t date = 0;
  uint32_t time = 0;
};

inline constexpr uint32_t PackDate(uint32_t year, uint32_t month, uint32_t day) {
  return year * 65536u + month * 256u + day;
}

inline constexpr uint32_t PackTime(uint32_t hour, uint32_t minute, uint32_t second) {
  return (hour * 65536u + minute * 256u + second) * 256u;
}

// Packs year, month, day, hour, minute and second of `r`; the other fields are ignored.
void PackDateTime(const DateTimeRecord& r, uint32_t& date, uint32_t& time);

// Fills year, month, day, hour, minute and second of `r` and leaves day of week and
// milliseconds as they were. The low byte of the time is ignored.
void UnpackDateTime(uint32_t date, uint32_t time, DateTimeRecord& r);

}  // namespace orvix
