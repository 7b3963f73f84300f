#pragma once
// What the operator (or the search asking for motion) can set, with the defaults a search over
// hours of recording starts from.

#include <cstdint>

#include "motion/luma_view.h"

namespace orvix {

struct MotionSettings {
  // 1 (only strong changes) .. 10 (faint ones). 5 asks a block to stand out by about four
  // times its own noise level plus a few luma steps, which sensor noise and compression
  // shimmer do not reach but a person against a wall does.
  int sensitivity = 5;
  // The share of the region the moving blocks must cover for a picture to have motion. Half a
  // percent is about 20 x 20 pixels of a 352 x 240 quadrant (a person at a distance) and
  // about 100 x 100 of a 1920 x 1080 camera: small enough for people, too large for rain,
  // insects or single blocks that sparkle.
  double smallestObjectShare = 0.005;
  // Pauses in the motion shorter than this join one event (a person stopping for a moment).
  int64_t joinGapMs = 2000;
  // An event whose first and last moving pictures are closer than this is dropped: one picture
  // alone (a decoding glitch, a flash) never makes an event, nor does a spot that changes once
  // and holds (a digit of a burnt-in clock turning), which is told as moving for less than
  // half a second after its change (block_background.h). Things that move for less than this
  // are not what an operator searches for.
  int64_t minimumEventMs = 600;
  // The first pictures only learn the scene: the backgrounds, each block's noise level and
  // any spot that flickers. Counted by moments, so it does not depend on the picture rate.
  int64_t warmUpMs = 2000;
  // A block that keeps moving this long takes what it sees as its background: an object that
  // arrived and stays (a parked car, a moved chair) stops being motion.
  int64_t absorbAfterMs = 30000;
  // The part of the camera that is watched, in its own pixels; empty means all of it.
  PixelBox region;
};

}  // namespace orvix
