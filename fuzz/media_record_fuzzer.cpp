// Takes arbitrary bytes apart as a media record and as a start-code stream, the way the
// decode thread does, into an output buffer sized exactly to what the record may yield.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "wire/media_record.h"
#include "wire/parameter_sets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvix;
  std::vector<uint8_t> out(size);
  const uint32_t n = ExtractPayload(data, size, out.data(), out.size());
  for (uint32_t at = 0; at < n;) {
    const uint32_t unit = FindNextUnit(out.data() + at, n - at);
    if (unit == 0) break;
    at += unit;
  }

  StreamInfoCopy copy;
  StoreStreamInfo(data, size, copy);
  ParameterSets sets;
  sets.BeginConnection();
  sets.Load(copy);
  for (size_t i = 0; i < kTitleCount; ++i) (void)copy.title(i);
  return 0;
}
