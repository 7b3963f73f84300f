#pragma once
// A composed frame as its maker holds it: a bottom-up 24-bit picture (rows 3 * width bytes
// apart, the bottom row first) whose bytes may lie in two blocks, the first block followed by
// the second. The decode thread's frame is the converter's odd-row field image followed by
// its even-row field image, so the even rows end up in the upper half of the picture; handing
// the two fields over as they are lets the display copy them straight into the one buffer it
// keeps, instead of the decode thread stacking them in a buffer of its own first.
//
// A ComposedFrame only points at its maker's memory, which stays valid for the call it is
// handed to and no longer.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "render/bitmap_info.h"

namespace orvix {

struct ComposedFrame {
  BitmapInfo header{};
  const uint8_t* first = nullptr;
  size_t firstBytes = 0;
  const uint8_t* second = nullptr;
  size_t secondBytes = 0;
  // The place in its record queue of the record the picture was decoded from, so a taker can
  // tell the stream it belongs to (a search answer starts a new one); 0 when not known.
  uint64_t recordSequence = 0;

  size_t Bytes() const { return firstBytes + secondBytes; }
  // Writes the first part and then the second: Bytes() bytes at destination.
  void CopyTo(uint8_t* destination) const {
    if (firstBytes != 0) std::memcpy(destination, first, firstBytes);
    if (secondBytes != 0) std::memcpy(destination + firstBytes, second, secondBytes);
  }
};

// The bytes of the bottom-up 24-bit picture a header describes; 0 unless width and height
// are both positive.
inline size_t Bgr24FrameBytes(const BitmapInfoHeader& header) {
  if (header.width <= 0 || header.height <= 0) return 0;
  return size_t{3} * static_cast<size_t>(header.width) * static_cast<size_t>(header.height);
}

// A frame whose picture lies in one block, as large as its header says.
inline ComposedFrame ContiguousFrame(const BitmapInfo& header, const uint8_t* pixels) {
  return {header, pixels, Bgr24FrameBytes(header.header), nullptr, 0, 0};
}

}  // namespace orvix
