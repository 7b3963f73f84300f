#pragma once
// Where the decode thread hands each composed frame: the display manager in the viewer and
// in orvix-snap, a recorder of frames in tests.

#include <cstdint>

#include "wire/date_time_record.h"
#include "render/bitmap_info.h"

namespace orvix {

class FramePresenter {
 public:
  virtual ~FramePresenter() = default;
  // On the decode thread. `frame` is the bottom-up 24-bit frame that `header` describes.
  virtual void Present(const BitmapInfo& header, const uint8_t* frame, const DateTimeRecord& shownTime) = 0;
};

}  // namespace orvix
