#pragma once
// The arithmetic of the six date edits: days in a month, the Time Up and Time Down step of the
// focused field, and the recording time at a position of the slider. Pure functions on the
// edits' 16-bit fields, so the form's commands stay thin.

#include <cstdint>

#include "wire/calendar.h"
#include "wire/date_time_record.h"

namespace orvix {

// Which field of the date edits a step changes.
enum class DateField { kYear, kMonth, kDay, kHour, kMinute, kSecond };

// One step of the focused field, wrapping within its range; a field typed outside its range
// steps into it (to its first value up, its last down). A year or month step pulls the day
// back into the month it lands in. Arithmetic is on unsigned 16-bit fields, as the edits hold
// them; the year alone has no range and wraps at 16 bits.
void StepDateField(DateTimeRecord& value, DateField field, bool up);

// The recorder time at slider position p (0..100) between the first and last recording.
DateTimeRecord TimeAtSliderPosition(const DateTimeRecord& first, const DateTimeRecord& last, int position);

}  // namespace orvix
