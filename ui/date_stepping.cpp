#include "ui/date_stepping.h"

#include "wire/calendar.h"

namespace orvix {
namespace {

// Seconds since 1970 of a recorder time, 0 when it cannot be counted; only the low 32 bits
// take part, as in the slider's arithmetic.
uint32_t LowSeconds(const DateTimeRecord& r) {
  const int64_t seconds = SecondsFromRecord(r);
  return seconds == -1 ? 0u : static_cast<uint32_t>(seconds);
}

// A field stepped from outside its range (a typed month 0 or hour 30) lands inside it: on its
// first value going up, on its last going down, never on 65535 or a value still outside.
uint16_t Up(uint16_t v, uint16_t last, uint16_t first) {
  return v < first ? first : (v < last ? static_cast<uint16_t>(v + 1) : first);
}
uint16_t Down(uint16_t v, uint16_t last, uint16_t first) {
  return v <= first || v > last ? last : static_cast<uint16_t>(v - 1);
}

// The day pulled back into the month, so a step never leaves 31 April or 29 February of a
// common year behind.
void KeepDayInMonth(DateTimeRecord& v) {
  const uint16_t days = DaysInMonth(v.month, v.year);
  if (v.day > days) v.day = days;
}

}  // namespace

void StepDateField(DateTimeRecord& v, DateField field, bool up) {
  switch (field) {
    case DateField::kYear:
      v.year = static_cast<uint16_t>(up ? v.year + 1 : v.year - 1);
      KeepDayInMonth(v);  // 29 February of a leap year steps to the 28th
      break;
    case DateField::kMonth:
      v.month = up ? Up(v.month, 12, 1) : Down(v.month, 12, 1);
      KeepDayInMonth(v);
      break;
    case DateField::kDay: {
      const uint16_t days = DaysInMonth(v.month, v.year);
      v.day = up ? Up(v.day, days, 1) : Down(v.day, days, 1);
      break;
    }
    case DateField::kHour:
      v.hour = up ? Up(v.hour, 23, 0) : Down(v.hour, 23, 0);
      break;
    case DateField::kMinute:
      v.minute = up ? Up(v.minute, 59, 0) : Down(v.minute, 59, 0);
      break;
    case DateField::kSecond:
      v.second = up ? Up(v.second, 59, 0) : Down(v.second, 59, 0);
      break;
  }
}

DateTimeRecord TimeAtSliderPosition(const DateTimeRecord& first, const DateTimeRecord& last, int position) {
  const uint32_t start = LowSeconds(first);
  const uint32_t span = LowSeconds(last) - start;  // unsigned: a range that runs backwards wraps
  const auto offset = static_cast<uint32_t>(static_cast<double>(span) / 100.0 * position);
  return RecordFromSeconds(start + offset);
}

}  // namespace orvix
