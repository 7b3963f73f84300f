#pragma once
// Per block of the grid: the background it has learned, its own noise level, and how long it
// has been moving without a break. Judges each picture's block means against them and learns
// from it.
//
// A block moves when, after the picture-wide light offset is taken away, its mean differs from
// its background by more than factor x its noise level + floor. What it learns then depends on
// the verdict: a still block follows the picture quickly (about a second) and its noise level
// follows its deviations; a moving block follows only slowly (tens of seconds), so an object
// passing does not become background. A moving block's noise level learns from its changes:
// from every jump while already moving (a change from one picture to the next beyond its
// threshold), and from every new start once it has changed again and again. A spot that
// changes all the time (an on-screen clock, a blinking marker) so raises its level until it
// stops firing, and keeps it while it flickers on; an object that arrives and stays changes
// once. A block that has moved for absorbAfterMs without a break takes what it sees as its
// background.
//
// Motion is change: a block that differs from its background but holds still (an object that
// stopped, a digit of the on-screen clock that turned and now stays) is told as moving only
// for kSettleMs after its last change from one picture to the next. A block as still as a
// drawing (a noise level below kDrawnNoise: burnt-in text and markers, never a camera's own
// pixels) is told as moving only in the picture it changes: a turning digit is one picture,
// never an event, while an object passing behind it changes it picture after picture.

#include <cstdint>
#include <vector>

namespace orvix {

class BlockBackground {
 public:
  struct Threshold {
    float factor = 4.0f;  // times the block's own noise level
    float floor = 3.0f;   // luma steps added, so a block with no noise at all is not hair-trigger
  };
  static Threshold ThresholdFor(int sensitivity);

  // Forgets everything and sizes the tables for this many blocks; the next picture is the
  // first one learned.
  void Restart(int blockCount);

  // Learns from one picture without judging it (the warm-up). elapsedMs is the time since the
  // picture before (ignored for the first one).
  void Learn(const float* means, int64_t elapsedMs);

  // Judges one picture, writing 1 per block told as moving into moving (0 otherwise), then
  // learns from it. A block that was moving and jumps again is how a flickering spot shows
  // itself.
  void Judge(const float* means, int64_t elapsedMs, Threshold threshold, int64_t absorbAfterMs, uint8_t* moving);

  // The light offset taken away from the last picture: the median of its blocks' differences
  // from their backgrounds.
  float lastLightOffset() const { return lightOffset_; }

 private:
  struct Rates {
    float backgroundStill;
    float backgroundMoving;
    float noiseStill;
    float noiseFlickerStill;
    float changesKept;  // the share of a block's counted changes left after this picture
  };
  static Rates RatesFor(int64_t elapsedMs);
  // Fills deviations_ with each block's difference from its background and moves every
  // background by the light offset found; returns false on the first picture, which only sets
  // the backgrounds.
  bool Deviate(const float* means);

  int learned_ = 0;  // pictures learned since Restart
  float lightOffset_ = 0.0f;
  std::vector<float> background_;
  std::vector<float> noise_;        // running mean absolute deviation, luma steps
  std::vector<float> movingMs_;     // time moving without a break
  std::vector<uint8_t> moves_;      // the last picture's verdict before the settling
  std::vector<float> steadyMs_;     // time since the block last changed from one picture to the next
  std::vector<float> changes_;      // recent starts and jumps, fading
  std::vector<float> deviations_;   // this picture's, light offset removed
  std::vector<float> previousDeviations_;
  std::vector<float> scratch_;      // for the median
};

}  // namespace orvix
