/*
 * Copies decoded 4:2:0 pictures into packed per-slot buffers in stream order and hands them back
 * as views over those buffers. Keep makes room by rotating the earliest slot past the kept ones,
 * so its storage is reused for the newest. At rebuilds the plane pointers from the slot's size,
 * matching the luma, cb, cr layout Keep writes.
 */
#include "media/kept_pictures.h"

#include <algorithm>
#include <cstring>

namespace orvix {

size_t KeptPictures::PictureBytes(uint32_t width, uint32_t height) {
  // Chroma rounds odd sizes up: a 705x481 picture has 353x241 samples in each chroma plane.
  const size_t chroma = size_t{(width + 1) / 2} * ((height + 1) / 2);
  return size_t{width} * height + 2 * chroma;
}

size_t KeptPictures::KeptBytes() const {
  size_t bytes = 0;
  for (size_t i = 0; i < count_; ++i) bytes += PictureBytes(slots_[i].width, slots_[i].height);
  return bytes;
}

void KeptPictures::Keep(const DecodedPicture& picture, const DateTimeRecord& streamTime, uint32_t timeStamp) {
  if (picture.empty() || picture.width == 0 || picture.height == 0) return;
  const size_t bytes = PictureBytes(picture.width, picture.height);
  // A picture larger than the byte bound on its own is skipped, and the pictures already kept
  // stay.
  if (bytes > kMaxBytes) return;
  // The earliest picture's slot is reused for the newest when a bound is reached.
  while (count_ > 0 && (count_ == kMaxPictures || KeptBytes() + bytes > kMaxBytes)) {
    // The earliest slot, storage intact, moves just past the kept ones, which is where the newest
    // is written.
    std::rotate(slots_.begin(), slots_.begin() + 1, slots_.begin() + static_cast<std::ptrdiff_t>(count_));
    --count_;
  }
  // A slot is added only when every existing one is in use; resizing a reused slot keeps its grown
  // storage.
  if (slots_.size() == count_) slots_.emplace_back();
  Slot& slot = slots_[count_];
  slot.planes.resize(bytes);
  slot.width = picture.width;
  slot.height = picture.height;
  slot.streamTime = streamTime;
  slot.timeStamp = timeStamp;
  const uint32_t chromaWidth = (picture.width + 1) / 2, chromaHeight = (picture.height + 1) / 2;
  uint8_t* out = slot.planes.data();
  // Rows are copied one at a time to drop the decoder's stride padding, so the copy's stride is
  // the width.
  for (uint32_t y = 0; y < picture.height; ++y, out += picture.width) {
    std::memcpy(out, picture.luma + static_cast<ptrdiff_t>(y) * picture.lumaStride, picture.width);
  }
  for (const uint8_t* plane : {picture.cb, picture.cr}) {
    for (uint32_t y = 0; y < chromaHeight; ++y, out += chromaWidth) {
      std::memcpy(out, plane + static_cast<ptrdiff_t>(y) * picture.chromaStride, chromaWidth);
    }
  }
  ++count_;
}

KeptPictures::Kept KeptPictures::At(size_t i) const {
  const Slot& slot = slots_[i];
  const size_t lumaBytes = size_t{slot.width} * slot.height;
  const size_t chromaBytes = size_t{(slot.width + 1) / 2} * ((slot.height + 1) / 2);
  Kept kept;
  kept.picture.luma = slot.planes.data();
  kept.picture.cb = slot.planes.data() + lumaBytes;
  kept.picture.cr = slot.planes.data() + lumaBytes + chromaBytes;
  kept.picture.lumaStride = static_cast<int>(slot.width);
  // This matches Keep's packing, where chroma rows are half the width apart, rounded up.
  kept.picture.chromaStride = static_cast<int>((slot.width + 1) / 2);
  kept.picture.width = slot.width;
  kept.picture.height = slot.height;
  kept.streamTime = slot.streamTime;
  kept.timeStamp = slot.timeStamp;
  return kept;
}

size_t KeptPictures::BytesHeld() const {
  size_t bytes = 0;
  // Capacity is counted for every slot, including those past count_ after a Restart.
  for (const Slot& slot : slots_) bytes += slot.planes.capacity();
  return bytes;
}

}  // namespace orvix
