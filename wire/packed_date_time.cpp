/*
 * Moves DateTimeRecord fields into and out of the packed date and time words by plain
 * multiplication, division and remainder.
 */
#include "wire/packed_date_time.h"

namespace orvix {

void PackDateTime(const DateTimeRecord& r, uint32_t& date, uint32_t& time) {
  date = PackDate(r.year, r.month, r.day);
  time = PackTime(r.hour, r.minute, r.second);
}

void UnpackDateTime(uint32_t date, uint32_t time, DateTimeRecord& r) {
  r.year = static_cast<uint16_t>(date / 65536u);
  r.month = static_cast<uint16_t>((date / 256u) % 256u);
  r.day = static_cast<uint16_t>(date % 256u);
  // For example, time 0x0E1E2D00 unpacks to 14:30:45.
  r.hour = static_cast<uint16_t>(time / 16777216u);
  r.minute = static_cast<uint16_t>((time / 65536u) % 256u);
  r.second = static_cast<uint16_t>((time / 256u) % 256u);
}

}  // namespace orvix
