/*
 * Converts between the time a recorder reports and the time shown to the user by adding the zone
 * offset and, inside a daylight-saving period, the shift. Rules are written under a lock, and each
 * conversion reads them once through Snapshot. A period is given by fixed days (week 0) or by the
 * nth weekday of a month. It is tested by comparing hour keys of a date with that year's start and
 * end keys.
 */
#include "wire/recorder_clock.h"

#include <cstdlib>

#include "wire/calendar.h"

namespace orvix {
namespace {

using Rules = RecorderClock::Rules;

// Hour key of a date for the daylight-saving comparisons, and the coarser key (30-day
// months) that decides which way round the period lies.
uint32_t HourKey(int64_t month, int64_t day, int64_t hour) {
  // Months count as 31 days, so no two dates share a key: 10 March, hour 2 gives (3 × 31 + 10) ×
  // 24 + 2 = 2474.
  return static_cast<uint32_t>((month * 31 + day) * 24 + hour);
}
int64_t OrderKey(int64_t month, int64_t day, int64_t hour) { return (month * 30 + day) * 24 + hour; }

int RuleOrderOf(const Rules& r, int year) {
  int64_t startDay = r.dstStartDay, endDay = r.dstEndDay;
  if (r.dstStartWeek != 0) {
    startDay = RecorderClock::NthWeekday(year, r.dstStartMonth, r.dstStartWeek, r.dstStartWeekday);
    endDay = RecorderClock::NthWeekday(year, r.dstEndMonth, r.dstEndWeek, r.dstEndWeekday);
    if (startDay == 0 || endDay == 0) return 2;
  }
  const int64_t s = OrderKey(r.dstStartMonth, startDay, r.dstStartHour);
  const int64_t e = OrderKey(r.dstEndMonth, endDay, r.dstEndHour);
  // Start 5 April hour 2 and end 1 October hour 3 give s = 3002 and e = 7227, so 1 (within the
  // year); a start in October and an end in April give 0 (wrapping); equal keys or a missing
  // weekday give 2, for which neither conversion shifts.
  return e > s ? 1 : (e < s ? 0 : 2);
}

struct PeriodKeys {
  int order;
  uint32_t startKey;
  uint32_t endKeyLess1;  // the last hour before the end hour is a standard hour both ways
};

PeriodKeys KeysFor(const Rules& r, int year) {
  int64_t startDay = r.dstStartDay, endDay = r.dstEndDay;
  if (r.dstStartWeek != 0) {
    startDay = RecorderClock::NthWeekday(year, r.dstStartMonth, r.dstStartWeek, r.dstStartWeekday);
    endDay = RecorderClock::NthWeekday(year, r.dstEndMonth, r.dstEndWeek, r.dstEndWeekday);
  }
  return {RuleOrderOf(r, year), HourKey(r.dstStartMonth, startDay, r.dstStartHour),
          HourKey(r.dstEndMonth, endDay, r.dstEndHour) - 1u};
}

TickSpan ZoneSpan(int32_t zoneOffset) {
  const int64_t magnitude = std::llabs(static_cast<int64_t>(zoneOffset));
  // Only the size is returned and the callers choose whether to add or subtract it: -330 becomes 5
  // hours 30 minutes.
  return SpanFromHoursMinutes(magnitude / 60, magnitude % 60);
}

TickSpan ShiftSpan(int32_t shift) { return SpanFromHoursMinutes(shift / 60, shift % 60); }

bool UsesDst(const Rules& r) { return r.dstEnabled && r.dstStartMonth != 0; }

}  // namespace

void RecorderClock::SetZoneOffset(int32_t minutes) {
  std::lock_guard guard(lock_);
  rules_.zoneOffset = minutes;
}

void RecorderClock::SetDstEnabled(bool enabled) {
  std::lock_guard guard(lock_);
  rules_.dstEnabled = enabled;
}

bool RecorderClock::SetRules(uint16_t startMonth, uint16_t startWeek, uint16_t startWeekday, uint16_t startDay,
                          uint16_t startHour, uint16_t endMonth, uint16_t endWeek, uint16_t endWeekday,
                          uint16_t endDay, uint16_t endHour, int32_t shift) {
  // A period that ends in an earlier month than it starts spans the new year (the southern
  // hemisphere's summer); it is a real rule and is kept like any other.
  if (startMonth > 12 || endMonth > 12 || startWeek > 5 || endWeek > 5 || startWeekday > 6 || endWeekday > 6) {
    return false;
  }
  std::lock_guard guard(lock_);
  rules_.dstStartMonth = startMonth;
  rules_.dstStartWeek = startWeek;
  rules_.dstStartWeekday = startWeekday;
  rules_.dstStartDay = startDay;
  rules_.dstStartHour = startHour;
  rules_.dstEndMonth = endMonth;
  rules_.dstEndWeek = endWeek;
  rules_.dstEndWeekday = endWeekday;
  rules_.dstEndDay = endDay;
  rules_.dstEndHour = endHour;
  rules_.dstShift = shift;
  return true;
}

bool RecorderClock::Apply(const TimeInfo& info) {
  SetZoneOffset(static_cast<int32_t>(info.zoneOffset));
  SetDstEnabled(info.dstInUse);
  // Zone offset and daylight flag are stored even when SetRules rejects the rules and Apply
  // returns false.
  return SetRules(info.start.month, info.start.week, info.start.weekday, info.start.day, info.start.hour, info.end.month,
           info.end.week, info.end.weekday, info.end.day, info.end.hour, info.dstShift);
}

RecorderClock::Rules RecorderClock::Snapshot() const {
  std::lock_guard guard(lock_);
  return rules_;
}

int RecorderClock::RuleOrder(int year) const { return RuleOrderOf(Snapshot(), year); }

int RecorderClock::NthWeekday(int year, int month, int week, int weekday) {
  if (year <= 1970 || month < 1 || week < 1 || week > 5 || weekday < 0 || weekday > 6) return 0;
  CalendarFields first;
  first.second = 1, first.minute = 1, first.hour = 1, first.day = 1;
  first.month = month - 1;
  first.yearsSince1900 = year - 1900;
  if (SecondsFromFields(first) < 0 || first.month != month - 1) return 0;

  int count = 0, lastMatch = 0;
  for (int day = 1;; ++day) {
    CalendarFields f = first;
    f.day = day;
    // The loop relies on SecondsFromFields setting month and dayOfWeek in the fields it is given;
    // it stops at the first day whose month differs or whose conversion fails.
    if (SecondsFromFields(f) < 0 || f.month != month - 1) break;
    if (f.dayOfWeek == weekday) {
      lastMatch = day;
      if (++count == week) return day;
    }
  }
  // Week 5 means the last such weekday: a month with only four Sundays gives its fourth.
  return week == 5 ? lastMatch : 0;
}

DateTimeRecord RecorderClock::ToShownTime(const DateTimeRecord& r) const {
  const Rules rules = Snapshot();
  TickTime t = TickTimeFromFields(r.year, r.month, r.day, r.hour, r.minute, r.second);
  if (rules.zoneOffset > 0) t = AddSpan(t, ZoneSpan(rules.zoneOffset));
  if (rules.zoneOffset < 0) t = SubtractSpan(t, ZoneSpan(rules.zoneOffset));

  DateTimeRecord shifted = r;
  if (!TickTimeToFields(t, shifted)) return r;
  // Daylight saving is judged on the zone-shifted fields and their year, then added to the same
  // tick time.
  if (UsesDst(rules)) {
    const PeriodKeys k = KeysFor(rules, shifted.year);
    const uint32_t cur = HourKey(shifted.month, shifted.day, shifted.hour);
    const bool inPeriod = (k.order == 1 && k.startKey <= cur && cur < k.endKeyLess1) ||
                          (k.order == 0 && (cur < k.endKeyLess1 || cur >= k.startKey));
    if (inPeriod) t = AddSpan(t, ShiftSpan(rules.dstShift));
  }
  DateTimeRecord shown = r;
  return TickTimeToFields(t, shown) ? shown : r;
}

DateTimeRecord RecorderClock::ToRecorderTime(const DateTimeRecord& s) const {
  const Rules rules = Snapshot();
  TickTime t = TickTimeFromFields(s.year, s.month, s.day, s.hour, s.minute, s.second);
  DateTimeRecord typed;
  // The way back undoes the steps in reverse: the shift first, judged on the shown fields, then
  // the zone offset.
  if (UsesDst(rules) && TickTimeToFields(t, typed)) {
    const PeriodKeys k = KeysFor(rules, typed.year);
    const uint32_t cur = HourKey(s.month, s.day, s.hour);
    // The hour that daylight saving skips is not a daylight hour on the way back.
    const bool inPeriod = (k.order == 1 && k.startKey < cur && cur < k.endKeyLess1) ||
                          (k.order == 0 && (cur < k.endKeyLess1 || cur > k.startKey));
    if (inPeriod) t = SubtractSpan(t, ShiftSpan(rules.dstShift));
  }
  if (rules.zoneOffset > 0) t = SubtractSpan(t, ZoneSpan(rules.zoneOffset));
  else t = AddSpan(t, ZoneSpan(rules.zoneOffset));

  // The result starts from these values, not from s, and milliseconds become 0 only when the
  // conversion succeeds.
  DateTimeRecord out{0xFFFF, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0};
  if (TickTimeToFields(t, out)) out.milliseconds = 0;
  return out;
}

}  // namespace orvix
