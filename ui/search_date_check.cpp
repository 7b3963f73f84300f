/*
 * Checks typed search dates field by field, then checks that the converted recorder time is a real
 * moment within the recorder's count of seconds. It names the first field the operator must
 * correct.
 */
#include "ui/search_date_check.h"

#include "wire/calendar.h"

namespace orvix {
namespace {

// Year and month already fit their 16 bits here.
bool IsRealDay(uint32_t year, uint32_t month, uint32_t day) {
  if (month < 1 || month > 12 || day < 1) return false;
  // The day's upper bound comes from DaysInMonth, so no separate check against 31 is needed.
  return day <= DaysInMonth(static_cast<uint16_t>(month), static_cast<uint16_t>(year));
}

}  // namespace

bool IsRecorderMoment(const DateTimeRecord& r) {
  if (!IsRealDay(r.year, r.month, r.day) || r.hour > 23 || r.minute > 59 || r.second > 59) return false;
  // SecondsFromRecord gives -1 for a moment outside the count, so a well-formed date can still
  // fail here.
  return SecondsFromRecord(r) != -1;
}

std::optional<DateField> FieldToCorrect(const TypedDate& typed, const DateTimeRecord& recorderTime) {
  const auto [year, month, day, hour, minute, second] = typed;
  // This check comes first because IsRealDay casts the year to 16 bits.
  if (year > 0xFFFF) return DateField::kYear;
  if (month < 1 || month > 12) return DateField::kMonth;
  if (!IsRealDay(year, month, day)) return DateField::kDay;
  if (hour > 23) return DateField::kHour;
  if (minute > 59) return DateField::kMinute;
  if (second > 59) return DateField::kSecond;
  // A typed moment that is valid but converts outside the recorder's count is reported against the
  // year field.
  if (!IsRecorderMoment(recorderTime)) return DateField::kYear;
  return std::nullopt;
}

const char* DateFieldHint(DateField field) {
  switch (field) {
    case DateField::kYear: return "Insert valid year";
    case DateField::kMonth: return "Insert valid month";
    case DateField::kDay: return "Insert valid day";
    case DateField::kHour: return "Insert valid hour";
    case DateField::kMinute: return "Insert valid minute";
    case DateField::kSecond: return "Insert valid second";
  }
  // Reached only for a value outside the enumerators; it falls back to the year hint.
  return "Insert valid year";
}

}  // namespace orvix
