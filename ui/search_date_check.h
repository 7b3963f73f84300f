#pragma once
// Whether the date edits name a moment the recorder can be asked for, checked before a search
// by typed time leaves. Month 13, 31 April or hour 24 name no moment at all. The recorder
// counts its time in seconds since 1970 held in 32 bits (the slider's arithmetic counts the
// same way), so a moment outside 1970-01-01 00:00:00 .. 2106-02-07 06:28:15 cannot be asked
// for either; the recorder clock's conversion marks a date it cannot take with 0xFFFF fields,
// which must never reach the wire packed.

#include <array>
#include <cstdint>
#include <optional>

#include "ui/date_stepping.h"
#include "wire/date_time_record.h"

namespace orvix {

// The six edits as typed, before they are cut to their 16-bit fields: year, month, day, hour,
// minute, second (an empty edit is 0).
using TypedDate = std::array<uint32_t, 6>;

// The first field, in the edits' order, that the operator must correct before the search can
// be sent, or none. `typed` is what the edits hold; `recorderTime` the same moment converted
// to recorder time. The typed fields are checked first (a year above 65535 would be cut, a
// month outside 1..12, a day the month does not have, hour above 23, minute or second above
// 59); a moment whose recorder time lies outside the recorder's count names the year.
std::optional<DateField> FieldToCorrect(const TypedDate& typed, const DateTimeRecord& recorderTime);

// Whether a recorder time is a real date and time inside the recorder's count of seconds.
bool IsRecorderMoment(const DateTimeRecord& recorderTime);

// The message box hint for a field: "Insert valid month" and the like.
const char* DateFieldHint(DateField field);

}  // namespace orvix
