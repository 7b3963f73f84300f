#pragma once
// The unpacked form of a recorder or shown date and time: eight 16-bit fields in the order
// year, month, day of week, day, hour, minute, second, milliseconds.

#include <cstdint>

namespace orvix {

struct DateTimeRecord {
  uint16_t year = 0;
  uint16_t month = 0;      // 1..12
  uint16_t dayOfWeek = 0;  // 0 = Sunday
  uint16_t day = 0;        // 1..31
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t milliseconds = 0;

  friend bool operator==(const DateTimeRecord&, const DateTimeRecord&) = default;
};

static_assert(sizeof(DateTimeRecord) == 16);

// The record of these fields as given (no check, day of week and milliseconds 0).
constexpr DateTimeRecord MakeDateTimeRecord(int year, int month, int day, int hour = 0, int minute = 0,
                                            int second = 0) {
  DateTimeRecord r;
  r.year = static_cast<uint16_t>(year);
  r.month = static_cast<uint16_t>(month);
  r.day = static_cast<uint16_t>(day);
  r.hour = static_cast<uint16_t>(hour);
  r.minute = static_cast<uint16_t>(minute);
  r.second = static_cast<uint16_t>(second);
  return r;
}

}  // namespace orvix
