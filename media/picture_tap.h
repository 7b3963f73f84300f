#pragma once
// PictureTap: where the decode thread hands each decoded picture in the decoder's own planes,
// before any colour conversion, to a taker that needs no shown picture: a motion search reads
// the brightness plane alone, so the pictures it takes are neither converted nor drawn.

#include <cstdint>

#include "media/h264_decoder.h"
#include "wire/date_time_record.h"

namespace orvix {

class PictureTap {
 public:
  virtual ~PictureTap() = default;
  // On the decode thread; the planes are valid during the call only. shownTime: the
  // picture's shown time; timeStamp: its record's 90 kHz time; recordSequence: its record's
  // place in the record queue. True: the picture is taken, and not shown.
  virtual bool TakePicture(const DecodedPicture& picture, const DateTimeRecord& shownTime, uint32_t timeStamp,
                           uint64_t recordSequence) = 0;
};

}  // namespace orvix
