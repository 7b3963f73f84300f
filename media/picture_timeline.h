#pragma once
// Where each picture of a span played as fast as it decodes goes on one clock: an exported
// file's, the moments a motion search tells. The recorder stamps every video record
// with a 90 kHz time, which carries the spacing of the pictures (rate changes included) but not
// the recording's gaps: the stamps may run on straight across an hour that was never recorded.
// The shown time, whole seconds from the stream-info records, does jump over a gap. So the
// stamps place each picture after the one before, and where they stray more than a second from
// the shown time the picture is put at its shown second instead: the gap stays in the file.
//
// Used by one thread (the one that hands the span's pictures over).

#include <cstdint>

namespace orvix {

class PictureTimeline {
 public:
  static constexpr int64_t kTicksPerSecond = 90000;

  // The picture's place in 90 kHz ticks after the first picture (which is at 0); always later
  // than the picture before. shownSeconds: its shown time in whole seconds on any fixed scale.
  int64_t Place(int64_t shownSeconds, uint32_t timeStamp);

  // The place given last; 0 before the first picture.
  int64_t Last() const { return lastPlace_; }

 private:
  bool started_ = false;
  int64_t firstSeconds_ = 0;
  uint32_t lastStamp_ = 0;
  int64_t lastPlace_ = 0;
};

}  // namespace orvix
