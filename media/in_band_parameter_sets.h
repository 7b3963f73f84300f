#pragma once
// The parameter sets a key frame carries among its own units. The connection's parameter
// sets come once, from its first stream-info record; a recorder that changes picture size or
// coding mid-stream sends the new sets in-band with the key frame that starts the change, and
// may leave them out of the key frames after it. Put in front of those later key frames, the
// connection's first sets would make the decoder read their slices with the old size or
// coding, so once a key frame has carried sets of its own, the newest such sets take the
// first ones' place for the rest of the connection.
//
// Used by the decode thread only; cleared when a connection starts.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvix {

class InBandParameterSets {
 public:
  // More than any sequence and picture parameter set pair needs; larger groups are not kept.
  static constexpr size_t kMaxBytes = 1024;

  void Clear() { sets_.clear(); }
  bool Empty() const { return sets_.empty(); }
  const uint8_t* Data() const { return sets_.data(); }
  uint32_t Length() const { return static_cast<uint32_t>(sets_.size()); }

  // Looks through a key frame's start-code units up to its first slice: when they hold
  // sequence or picture parameter sets, those units (start codes included, in their order)
  // become the kept ones.
  // False when the key frame carried sets too large to keep; the kept ones then stand.
  bool TakeFrom(const uint8_t* stream, uint32_t length);

 private:
  std::vector<uint8_t> sets_;
  std::vector<uint8_t> found_;
};

}  // namespace orvix
