/*
 * Converts between calendar fields and two counts: 100-ns ticks since 1601, which carry a valid,
 * invalid or null status, and unsigned seconds since 1970. Day numbers come from DaysFromCivil and
 * its inverse CivilFromDays. Both shift the year to start in March, so a leap day falls at the
 * year's end, and both use floor division so negative day counts work. The tick path uses its own
 * truncated day formula. The seconds path normalises out-of-range fields by borrowing and
 * carrying, then rebuilds them with FieldsFromSeconds.
 */
#include "wire/calendar.h"

#include "wire/packed_date_time.h"

#include <cstdint>
#include <initializer_list>

namespace orvix {
namespace {

constexpr int64_t kDaysFrom1601To1970 = 134774;
constexpr int64_t kSecondsPerDay = 86400;

// Rounds toward minus infinity where C++ truncates: FloorDiv(-7, 2) is -4 rather than -3, and
// FloorMod(-7, 2) is 1, so a remainder always takes the divisor's sign.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

struct CivilDate {
  int64_t year, month, day;  // month 1..12
};

// The inverse of DaysFromCivil (era-based, valid for any day count).
CivilDate CivilFromDays(int64_t z) {
  // The shift puts day 0 at the start of a March-based era of 400 years. Because of FloorDiv, doe,
  // the day within that era, is never negative.
  z += 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March, so mp 10 and 11 are January and February, which belong to the
  // next calendar year; the +1 for month <= 2 below adds that year back.
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  return {yoe + era * 400 + (month <= 2), month, day};
}

bool IsLeap(int64_t y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

}  // namespace

int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  const int64_t y = year - (month <= 2);
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t mp = month > 2 ? month - 3 : month + 9;
  const int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

TickTime TickTimeFromFields(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second) {
  // A month outside 1..12 would index past kDaysBeforeMonth, so it is refused. Days, hours,
  // minutes and seconds are not checked; they simply carry through the sums.
  if (year > 29000 || year < -29000 || month < 1 || month > 12) return {kTickInvalid, 0};
  static constexpr int64_t kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  // Truncated divisions, as the tick count's day number is defined.
  const int64_t days = 365 * year + year / 4 - year / 100 + year / 400 + kDaysBeforeMonth[month - 1] + day -
                       ((IsLeap(year) && month <= 2) ? 1 : 0) - 584754;
  const int64_t seconds = days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
  return {kTickValid, seconds * kTicksPerSecond};
}

bool TickTimeToFields(const TickTime& t, DateTimeRecord& out) {
  if (t.status != kTickValid) return false;
  // FloorDiv keeps ticks before 1601 on the right day: one tick before it gives second -1 and day
  // -1 rather than day 0.
  const int64_t totalSeconds = FloorDiv(t.ticks, kTicksPerSecond);
  const int64_t days1601 = FloorDiv(totalSeconds, kSecondsPerDay);
  const int64_t secondOfDay = totalSeconds - days1601 * kSecondsPerDay;
  const CivilDate d = CivilFromDays(days1601 - kDaysFrom1601To1970);
  out.year = static_cast<uint16_t>(d.year);
  out.month = static_cast<uint16_t>(d.month);
  out.day = static_cast<uint16_t>(d.day);
  // With 0 = Sunday, Monday is 1, hence days1601 + 1. FloorMod keeps the result within 0..6 for
  // days before 1601.
  out.dayOfWeek = static_cast<uint16_t>(FloorMod(days1601 + 1, 7));  // 1601-01-01 was a Monday
  out.hour = static_cast<uint16_t>(secondOfDay / 3600);
  out.minute = static_cast<uint16_t>(secondOfDay / 60 % 60);
  out.second = static_cast<uint16_t>(secondOfDay % 60);
  // 10,000 ticks make one millisecond.
  out.milliseconds = static_cast<uint16_t>(FloorMod(t.ticks, kTicksPerSecond) / 10000);
  return true;
}

TickTime AddSpan(const TickTime& t, const TickSpan& span) {
  if (t.status == kTickNull || span.status == kTickNull) return {kTickNull, 0};
  if (t.status == kTickInvalid || span.status == kTickInvalid) return {kTickInvalid, 0};
  // A recorder's zone offset may be any 32-bit number of minutes, and a year near the limit
  // is already close to the top of the tick range: a sum past it is no time at all.
  int64_t sum = 0;
  if (__builtin_add_overflow(t.ticks, span.ticks, &sum)) return {kTickInvalid, 0};
  return {kTickValid, sum};
}

TickTime SubtractSpan(const TickTime& t, const TickSpan& span) {
  // Subtraction adds the negated span, so the same status rules and overflow test apply.
  return AddSpan(t, {span.status, -span.ticks});
}

TickSpan SpanFromHoursMinutes(int64_t hours, int64_t minutes) {
  return {kTickValid, (hours * 60 + minutes) * kTicksPerMinute};
}

int64_t SecondsFromFields(CalendarFields& f) {
  // Guard the arithmetic: no real date needs fields this large.
  constexpr int64_t kLimit = int64_t{1} << 40;
  // Bounding every field to 2^40 keeps the multiplications below far inside int64.
  for (int64_t v : {f.second, f.minute, f.hour, f.day, f.month, f.yearsSince1900}) {
    if (v > kLimit || v < -kLimit) return -1;
  }
  // Each unit borrows from or carries into the next. Second -1 with minute 0 becomes minute -1 and
  // second 59. Month 12 with yearsSince1900 70 becomes year 1971 with month0 0.
  const int64_t minute = f.minute + FloorDiv(f.second, 60);
  const int64_t hour = f.hour + FloorDiv(minute, 60);
  const int64_t dayCarry = FloorDiv(hour, 24);
  const int64_t year = 1900 + f.yearsSince1900 + FloorDiv(f.month, 12);
  const int64_t month0 = FloorMod(f.month, 12);
  // The day is added as an offset from the first of the month, so day 0 is the last day of the
  // month before and day 32 runs into the next month.
  const int64_t days = DaysFromCivil(year, month0 + 1, 1) + f.day - 1 + dayCarry;
  const int64_t seconds = days * kSecondsPerDay + FloorMod(hour, 24) * 3600 + FloorMod(minute, 60) * 60 +
                          FloorMod(f.second, 60);
  if (seconds < 0 || seconds > int64_t{UINT32_MAX}) return -1;
  // f is rewritten with the normalised fields, which also fills dayOfWeek and dayOfYear.
  f = FieldsFromSeconds(static_cast<uint32_t>(seconds));
  return seconds;
}

CalendarFields FieldsFromSeconds(uint32_t seconds) {
  const int64_t days = seconds / kSecondsPerDay;
  const int64_t rest = seconds % kSecondsPerDay;
  const CivilDate d = CivilFromDays(days);
  CalendarFields f;
  f.second = rest % 60;
  f.minute = rest / 60 % 60;
  f.hour = rest / 3600;
  f.day = d.day;
  f.month = d.month - 1;
  f.yearsSince1900 = d.year - 1900;
  // 1970-01-01 was a Thursday, so day 0 gives 4 with 0 = Sunday.
  f.dayOfWeek = (days + 4) % 7;
  f.dayOfYear = days - DaysFromCivil(d.year, 1, 1);
  f.isDaylight = 0;
  return f;
}

DateTimeRecord RecordFromSeconds(uint32_t seconds) {
  const CalendarFields f = FieldsFromSeconds(seconds);
  DateTimeRecord r;
  r.year = static_cast<uint16_t>(f.yearsSince1900 + 1900);
  r.month = static_cast<uint16_t>(f.month + 1);
  r.dayOfWeek = static_cast<uint16_t>(f.dayOfWeek);
  r.day = static_cast<uint16_t>(f.day);
  r.hour = static_cast<uint16_t>(f.hour);
  r.minute = static_cast<uint16_t>(f.minute);
  r.second = static_cast<uint16_t>(f.second);
  return r;
}

int64_t SecondsFromRecord(const DateTimeRecord& r) {
  CalendarFields f;
  f.yearsSince1900 = int64_t{r.year} - 1900;
  f.month = int64_t{r.month} - 1;
  f.day = r.day;
  f.hour = r.hour;
  f.minute = r.minute;
  f.second = r.second;
  return SecondsFromFields(f);
}

bool IsLeapYear(uint32_t year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

uint16_t DaysInMonth(uint16_t month, uint16_t year) {
  if (month == 2) return IsLeapYear(year) ? 29 : 28;
  // Up to July the odd months have 31 days, and from August the even ones do: month 9 gives 30 and
  // month 12 gives 31.
  if (month <= 7) return month % 2 == 1 ? 31 : 30;
  return month % 2 == 0 ? 31 : 30;
}

int64_t SecondsFromPacked(uint32_t date, uint32_t time) {
  DateTimeRecord r{};
  // Only year to second reach the count, since SecondsFromRecord ignores milliseconds and day of
  // week.
  UnpackDateTime(date, time, r);
  return SecondsFromRecord(r);
}

}  // namespace orvix
