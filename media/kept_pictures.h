#pragma once
// The decoded pictures of the group of pictures being played, kept so that a step back inside
// the group needs neither the recorder nor the decoder. Each is a packed copy of the decoder's
// 4:2:0 planes (width x height x 3/2 bytes) with the stream time and time stamp it was shown
// with.
//
// Bounded: at most kMaxPictures pictures and kMaxBytes bytes. A 704x480 picture takes
// 506,880 bytes, so a group of 30 keeps 15.2 MB and the bound of 64 pictures 32.4 MB; a
// 1920x1080 picture takes 3,110,400 bytes, so a group of 30 keeps 93.3 MB and the byte bound
// holds 32 pictures (99.5 MB). Past either bound the group's earliest pictures give way.
// The copies' storage is kept from group to group, so playing on allocates nothing once the
// longest group has been seen. Used by the decode thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/h264_decoder.h"
#include "wire/date_time_record.h"

namespace orvix {

class KeptPictures {
 public:
  static constexpr size_t kMaxPictures = 64;
  static constexpr size_t kMaxBytes = size_t{96} << 20;

  struct Kept {
    DecodedPicture picture;  // planes owned by the keeper, valid until the next Keep or Restart
    DateTimeRecord streamTime{};
    uint32_t timeStamp = 0;
  };

  // A new group begins: the pictures kept so far are forgotten (their storage is not).
  void Restart() { count_ = 0; }
  // Copies `picture` in after the others; the earliest gives way when a bound is reached.
  void Keep(const DecodedPicture& picture, const DateTimeRecord& streamTime, uint32_t timeStamp);
  size_t Count() const { return count_; }
  // The i-th kept picture, 0 the earliest.
  Kept At(size_t i) const;
  // The bytes held by the copies' storage, whatever is kept now.
  size_t BytesHeld() const;

 private:
  struct Slot {
    std::vector<uint8_t> planes;
    uint32_t width = 0, height = 0;
    DateTimeRecord streamTime{};
    uint32_t timeStamp = 0;
  };
  static size_t PictureBytes(uint32_t width, uint32_t height);
  size_t KeptBytes() const;

  std::vector<Slot> slots_;  // the first count_ hold the group's pictures in order
  size_t count_ = 0;
};

}  // namespace orvix
