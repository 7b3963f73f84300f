#pragma once
// Recorder time on the wire: PackedDate/PackedTime of the recorder's base clock, which this
// simulator keeps in UTC. Conversions to and from seconds since 1970.

#include <cstdint>
#include <optional>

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

}  // namespace orvix::recorder
