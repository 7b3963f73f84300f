#pragma once
// RecorderClock: the recorder's clock. The recorder reports dates and times in its own base
// time; the operator sees them shifted by the recorder's zone offset and, inside its
// daylight-saving period, by its daylight-saving shift. Times the operator types go back
// the other way before they are asked for.
//
// The receive thread sets the offset and rule from each time-info message; the decode,
// receive and window threads convert. The fields sit under one small lock and each
// conversion works on a snapshot of them, so a conversion never mixes an old rule with a
// new one and no two conversions share scratch state.

#include <cstdint>
#include <mutex>

#include "wire/date_time_record.h"
#include "wire/response_bodies.h"

namespace orvix {

class RecorderClock {
 public:
  struct Rules {
    int32_t zoneOffset = 0;  // minutes added to a recorder time before daylight saving
    uint16_t dstEndMonth = 0, dstEndWeek = 0, dstEndWeekday = 0, dstEndDay = 0, dstEndHour = 0;
    uint16_t dstStartMonth = 0;  // 0 = no rule
    uint16_t dstStartWeek = 0;   // 0 = both rules are fixed dates
    uint16_t dstStartWeekday = 0, dstStartDay = 0, dstStartHour = 0;
    int32_t dstShift = 0;        // minutes
    bool dstEnabled = false;

    friend bool operator==(const Rules&, const Rules&) = default;
  };

  void SetZoneOffset(int32_t minutes);
  void SetDstEnabled(bool enabled);

  // Stores a daylight-saving rule. A rule with a month above 12, a week above 5 or a weekday
  // above 6 is refused (returns false) and the previous rule stays.
  bool SetRules(uint16_t startMonth, uint16_t startWeek, uint16_t startWeekday, uint16_t startDay,
               uint16_t startHour, uint16_t endMonth, uint16_t endWeek, uint16_t endWeekday, uint16_t endDay,
               uint16_t endHour, int32_t shift);

  // Everything a time-info message carries: offset, flag, then the rule. False when the rule
  // was refused (the offset and flag are taken all the same).
  bool Apply(const TimeInfo& info);

  // Recorder time to the time the operator sees (day of week recomputed). A date the
  // calendar cannot take (year beyond +-29,000, month not 1..12) comes back unchanged.
  DateTimeRecord ToShownTime(const DateTimeRecord& recorder) const;

  // The time the operator typed back to recorder time; fields are 0xFFFF when the date
  // cannot be taken, milliseconds 0.
  DateTimeRecord ToRecorderTime(const DateTimeRecord& shown) const;

  // 1 when the daylight-saving period lies inside year Y, 0 when it spans the new year,
  // 2 when there is none (equal ends, or a week rule that finds no day).
  int RuleOrder(int year) const;

  // The day of month of the Nth (1..5, 5 = last) weekday W of month M in year Y, or 0.
  static int NthWeekday(int year, int month, int week, int weekday);

  Rules Snapshot() const;

 private:
  mutable std::mutex lock_;
  Rules rules_;
};

}  // namespace orvix
