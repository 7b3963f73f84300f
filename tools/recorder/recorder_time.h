#pragma once
// Recorder time on the wire: PackedDate/PackedTime of the recorder's base clock, which this
// simulator keeps in UTC. Conversions to and from seconds since 1970.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace orvix::recorder {

struct PackedMoment {
  uint32_t date = 0;
  uint32_t time = 0;
};

PackedMoment PackSeconds(int64_t seconds);

// Nothing for a date or time that does not exist (month 13, 31 April, hour 24, ...).
std::optional<int64_t> UnpackSeconds(uint32_t packedDate, uint32_t packedTime);

// Wall clock, whole seconds since 1970.
int64_t NowSeconds();

// The recorder's own clock, in its base time: the machine's clock, or one that read `start`
// when it was made and runs on from there (a recorder whose clock was set to another day).
// With a drift it runs `driftPpm` millionths fast (positive) or slow (negative) against the
// machine's clock, as a recorder's crystal does; the drift counts from when the clock was made.
class RecorderWallClock {
 public:
  explicit RecorderWallClock(std::optional<int64_t> start = std::nullopt, double driftPpm = 0.0);
  int64_t Now() const;
  // The same clock in milliseconds: Now() is this, rounded down to the second.
  int64_t NowMillis() const;
  double driftPpm() const { return driftPpm_; }

  // How long a span of the recorder's own time lasts on the machine's clock.
  std::chrono::nanoseconds MachineSpan(std::chrono::nanoseconds recorderSpan) const;

 private:
  int64_t offset_;
  double driftPpm_;
  // The drifting clock's origin: the machine's steady clock then, and the recorder's time then
  // in nanoseconds since 1970.
  std::chrono::steady_clock::time_point origin_;
  int64_t originNanos_ = 0;
};

// "YYYY-MM-DDTHH:MM:SS" (or with a space for the T) as seconds since 1970; nothing for text of
// another shape or a moment that does not exist.
std::optional<int64_t> ParseMoment(const std::string& text);

}  // namespace orvix::recorder
