#pragma once
// How far the pictures shown have fallen behind the recorder's pace: the time passed since the
// connection's first picture less the stream time the pictures' 90 kHz stamps have covered
// since then. On a link slower than the stream it grows for as long as the link stays slow
// (the pacing only holds early pictures back; it never makes up for late ones), so the
// statistics overlay shows it beside the arrival-to-screen delay, which leaves out the time on
// the wire.
//
// A stamp that goes back, or further ahead than a couple of seconds, is a jump in the
// recorder's clock rather than stream time: the time since the last picture counts as stream
// time there, so the lag stays what it was. Stamps wrap at 2^32 like the pacing's.
//
// Used by the decode thread only; restarted with each connection.

#include <cstdint>

namespace orvix {

class PaceLag {
 public:
  static constexpr uint32_t kTicksPerSecond = 90000;
  static constexpr uint32_t kLargestStep = 2 * kTicksPerSecond;

  void Restart() { started_ = false; }

  // The lag at a picture with `stamp` shown at `nowNanos` (steady clock).
  int64_t Picture(uint32_t stamp, int64_t nowNanos) {
    if (!started_) {
      started_ = true;
      startNanos_ = nowNanos;
      streamNanos_ = 0;
    } else {
      const uint32_t step = stamp - lastStamp_;
      streamNanos_ += step <= kLargestStep ? static_cast<int64_t>(step) * 1000000000 / kTicksPerSecond
                                           : nowNanos - lastNanos_;
    }
    lastStamp_ = stamp;
    lastNanos_ = nowNanos;
    return nowNanos - startNanos_ - streamNanos_;
  }

 private:
  bool started_ = false;
  int64_t startNanos_ = 0;
  int64_t streamNanos_ = 0;
  int64_t lastNanos_ = 0;
  uint32_t lastStamp_ = 0;
};

}  // namespace orvix
