#include "media/in_band_parameter_sets.h"

#include "wire/media_record.h"

namespace orvix {
namespace {

// The unit type after a three- or four-byte start code; 0 when there is none.
uint8_t UnitType(const uint8_t* unit, uint32_t n) {
  if (n >= 5 && unit[0] == 0 && unit[1] == 0 && unit[2] == 0 && unit[3] == 1) return unit[4] & 0x1F;
  if (n >= 4 && unit[0] == 0 && unit[1] == 0 && unit[2] == 1) return unit[3] & 0x1F;
  return 0;
}

}  // namespace

bool InBandParameterSets::TakeFrom(const uint8_t* stream, uint32_t length) {
  found_.clear();
  const uint8_t* p = stream;
  uint32_t remaining = length;
  while (remaining > 0) {
    const uint32_t n = FindNextUnit(p, remaining);
    if (n == 0) break;
    const uint8_t type = UnitType(p, n);
    if (type == kUnitTypeSps || type == kUnitTypePps) {
      if (found_.size() + n > kMaxBytes) return false;
      found_.insert(found_.end(), p, p + n);
    }
    p += n;
    remaining -= n;
  }
  if (!found_.empty()) sets_.swap(found_);
  return true;
}

}  // namespace orvix
