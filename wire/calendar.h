#pragma once
// Calendar arithmetic of the recorder clock: a 100-ns tick time counted from 1601-01-01 in
// the proleptic Gregorian calendar, and seconds since 1970-01-01 (no time zone) with the
// broken-down fields they normalise. Pure functions: every caller gets its own fields, so
// conversions on several threads never share scratch state.

#include <cstdint>

#include "wire/date_time_record.h"

namespace orvix {

enum TickStatus : int32_t { kTickValid = 0, kTickInvalid = 1, kTickNull = 2 };

struct TickTime {
  int32_t status = kTickNull;
  int64_t ticks = 0;  // 100 ns since 1601-01-01 00:00:00
};

struct TickSpan {
  int32_t status = kTickValid;
  int64_t ticks = 0;
};

inline constexpr int64_t kTicksPerSecond = 10'000'000;
inline constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;

// Invalid when the year is beyond +-29,000 or the month is not 1..12. Seconds, minutes and
// hours carry into the next unit; a day of 0 or past the month's end moves into the
// neighbouring month.
TickTime TickTimeFromFields(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second);

// Year, month, day of week (0 = Sunday), day, hour, minute, second and milliseconds. Returns
// false and leaves `out` alone when the time is not valid.
bool TickTimeToFields(const TickTime& t, DateTimeRecord& out);

// A null operand gives null, else an invalid one gives invalid, else the sum (invalid when
// it leaves the 64-bit tick range).
TickTime AddSpan(const TickTime& t, const TickSpan& span);
TickTime SubtractSpan(const TickTime& t, const TickSpan& span);

// (hours * 60 + minutes) minutes; either may be negative.
TickSpan SpanFromHoursMinutes(int64_t hours, int64_t minutes);

// Broken-down seconds-since-1970 fields: month 0..11, year counted from 1900.
struct CalendarFields {
  int64_t second = 0, minute = 0, hour = 0, day = 1, month = 0, yearsSince1900 = 70;
  int64_t dayOfWeek = 0;  // 0 = Sunday
  int64_t dayOfYear = 0;  // 0 = 1 January
  int64_t isDaylight = 0; // always 0
};

// Normalises `f` (negative remainders borrow from the next larger unit, days carry across
// months and years) and returns its seconds since 1970-01-01 00:00:00, or -1 for a time
// before 1970 or past the unsigned 32-bit seconds that FieldsFromSeconds can take back.
int64_t SecondsFromFields(CalendarFields& f);

CalendarFields FieldsFromSeconds(uint32_t seconds);
// The same as a date-time record: year to second and the day of the week; no milliseconds.
DateTimeRecord RecordFromSeconds(uint32_t seconds);

// SecondsFromFields of a date-time record's year to second (days carry across months as
// there): -1 when the moment cannot be counted.
int64_t SecondsFromRecord(const DateTimeRecord& r);
// The same of a packed date and time as the recorder carries them.
int64_t SecondsFromPacked(uint32_t date, uint32_t time);

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12; day may overflow).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day);

bool IsLeapYear(uint32_t year);
// February by leap year; up to July odd months have 31 days, from August even ones do. Months
// outside 1..12 follow the same rule (30 or 31).
uint16_t DaysInMonth(uint16_t month, uint16_t year);

}  // namespace orvix
