#pragma once
// PeakPicture: a copy of the camera's part of one decoded picture (its three planes, 4:2:0),
// kept while it is the open event's peak, and made into the event's thumbnail when the event
// closes: the picture in colour with the searched region outlined in yellow and what moved
// in red.
//
// Its buffers are sized at the first copy and when the camera's size changes; copying a
// picture allocates nothing else. One thread.

#include <cstdint>
#include <vector>

#include <QImage>

#include "media/h264_decoder.h"
#include "motion/luma_view.h"

namespace orvix {

class PeakPicture {
 public:
  // Copies `part` (camera pixels, even x and y) of the decoded picture.
  void Keep(const DecodedPicture& picture, const PixelBox& part);
  bool empty() const { return width_ == 0; }
  // The kept picture as RGB, with `region` and `moved` (camera pixels) outlined; null when
  // nothing is kept (or no memory, which is logged by the caller).
  QImage Thumbnail(const PixelBox& region, const PixelBox& moved) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> luma_, cb_, cr_;
};

}  // namespace orvix
