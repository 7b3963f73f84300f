#pragma once
// Where the decode thread hands each composed frame: the display manager in the viewer and
// in orvix-snap, a recorder of frames in tests.

#include <cstddef>
#include <cstdint>

#include "render/composed_frame.h"
#include "wire/date_time_record.h"
#include "wire/stream_info_record.h"

namespace orvix {

class FramePresenter {
 public:
  virtual ~FramePresenter() = default;
  // On the decode thread. The frame's parts are the converter's field images, valid during
  // this call only: a presenter that keeps the picture copies it.
  virtual void Present(const ComposedFrame& frame, const DateTimeRecord& shownTime) = 0;
  // The same with the record's own 90 kHz time stamp, for a presenter that keeps the
  // recorder's timing (the exporter); the others need only the shown time.
  virtual void PresentStamped(const ComposedFrame& frame, const DateTimeRecord& shownTime, uint32_t timeStamp) {
    (void)timeStamp;
    Present(frame, shownTime);
  }
  // Where the decode thread may build the next frame itself: a block of at least `bytes` that
  // the presenter keeps and takes over when that frame is presented, so the picture is not
  // copied once more; nullptr (the default) when the presenter has none, and the frame's parts
  // are then the converter's field images. Asked on the decode thread before each picture.
  virtual uint8_t* FrameBlock(size_t bytes) {
    (void)bytes;
    return nullptr;
  }
  // The titles of the group's four cameras, as the recorder names them in its stream-info
  // records; on the receive thread, whenever they come. A presenter that draws no titles
  // ignores them.
  virtual void SetTitles(const CameraTitles& titles) { (void)titles; }
};

}  // namespace orvix
