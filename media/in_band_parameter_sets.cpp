#include "media/in_band_parameter_sets.h"

#include "wire/media_record.h"

namespace orvix {
namespace {

// Unit types 1 to 5 are slices: a key frame's parameter sets come before its first slice, so
// the rest of the picture, nearly all its bytes, is not searched.
bool IsSlice(uint8_t type) { return type >= 1 && type <= 5; }

}  // namespace

bool InBandParameterSets::TakeFrom(const uint8_t* stream, uint32_t length) {
  found_.clear();
  const uint8_t* p = stream;
  uint32_t remaining = length;
  while (remaining > 0) {
    const uint32_t n = FindNextUnit(p, remaining);
    if (n == 0) break;
    const uint8_t type = StartCodeUnitType(p, n);
    if (IsSlice(type)) break;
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
