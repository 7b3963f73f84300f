#include "wire/parameter_sets.h"

#include <cstring>

#include "wire/media_record.h"

namespace orvix {

void ParameterSets::Load(const StreamInfoCopy& copy) {
  if (!pending_.load(std::memory_order_relaxed)) return;
  pending_.store(false, std::memory_order_relaxed);

  const uint64_t size = 4ull * copy.configWords();
  if (size < kInlineRecordHeaderSize || stream_info_offset::kConfigRecord + size > kStreamInfoCopySize) {
    length_.store(0, std::memory_order_relaxed);
    return;
  }
  // Extract into room for anything the copy could hold, then keep it only if it fits.
  std::array<uint8_t, kStreamInfoCopySize> sets{};
  const uint32_t n = ExtractPayload(copy.bytes.data() + stream_info_offset::kConfigRecord,
                                    static_cast<size_t>(size), sets.data(), sets.size());
  if (n > kCapacity) {
    length_.store(0, std::memory_order_relaxed);
    return;
  }
  std::memcpy(buffer_.data(), sets.data(), n);
  length_.store(n, std::memory_order_relaxed);
}

}  // namespace orvix
