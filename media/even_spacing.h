#pragma once
// Slower than real time the decode thread takes each video record on the stamps' schedule,
// but a key frame decodes several times longer than the pictures after it, and longer still
// while the next group pours in on the go-ahead it gave; shown as soon as decoded it would be
// that much late, and the picture after it early. So every picture is shown a lead after its
// record was taken, the same for every picture: evenly spaced whatever each one took.
//
// The lead is half a picture's interval at the speed (the decode and the hold stay inside the
// interval), but at least twice the slowest decode lately plus a millisecond, and at most
// kMaxLeadMs. The slowest fades by 0.2% a picture, so one slow decode does not hold the rest
// for long; it is followed at every speed, so a slower one starts with it known. At real time
// and faster nothing is held. Used by the decode thread only.

namespace orvix {

class EvenSpacing {
 public:
  static constexpr float kMaxLeadMs = 40.0f;

  // A picture whose record was taken `tookMs` ago has been decoded. `speed` is the playback
  // speed as a multiple of real time, `frameMs` a single picture's interval by the stamps (0
  // while none is known). Returns how long to hold it before it is shown, in milliseconds.
  float HoldMs(float tookMs, float speed, float frameMs);

  float slowestDecodeMs() const { return slowestDecodeMs_; }

 private:
  float slowestDecodeMs_ = 0;
};

}  // namespace orvix
