// An RSP_TIME_INFO body into the recorder clock, the way the receive thread takes it (at most
// 32 bytes kept, the rest of the area zero), then dates converted both ways with that rule:
// the stream time shown on every frame, the recorded range, and the times the operator types.
// The bytes after the first 32 choose the dates.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "wire/byte_order.h"
#include "wire/date_time_record.h"
#include "wire/response_bodies.h"
#include "wire/recorder_clock.h"

namespace {

orvix::DateTimeRecord DateFrom(const uint8_t* p) {
  orvix::DateTimeRecord d;
  d.year = orvix::ReadU16LE(p);
  d.month = p[2];
  d.day = p[3];
  d.hour = p[4];
  d.minute = p[5];
  d.second = p[6];
  d.milliseconds = p[7];
  return d;
}

bool Valid(const orvix::DateTimeRecord& d) {
  return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31 && d.hour < 24 && d.minute < 60 &&
         d.second < 60;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvix;
  uint8_t area[kTimeInfoAreaSize] = {};
  const size_t kept = size < sizeof area ? size : sizeof area;
  std::memcpy(area, data, kept);

  RecorderClock clock;
  clock.Apply(ParseTimeInfo(area));
  const RecorderClock::Rules rules = clock.Snapshot();
  if (rules.dstStartMonth > 12 || rules.dstEndMonth > 12 || rules.dstStartWeek > 5 || rules.dstEndWeek > 5 ||
      rules.dstStartWeekday > 6 || rules.dstEndWeekday > 6)
    std::abort();  // a rule out of range is refused, never stored

  for (size_t at = sizeof area; at + 8 <= size; at += 8) {
    const DateTimeRecord in = DateFrom(data + at);
    const DateTimeRecord shown = clock.ToShownTime(in);
    (void)clock.ToRecorderTime(in);
    if (Valid(in) && in.year >= 1 && in.year <= 9999 && !Valid(shown)) std::abort();
    (void)clock.RuleOrder(static_cast<int16_t>(in.year));
  }
  // The two years every conversion of a current date touches.
  (void)clock.RuleOrder(2026);
  (void)clock.RuleOrder(2027);
  return 0;
}
