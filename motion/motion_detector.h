#pragma once
// Finds when something moved in a region of one camera, picture by picture, over a recording
// played as fast as it decodes.
//
// Each picture is reduced to block means (block_grid.h) and every block is judged against a
// background it has learned and against its own noise level (block_background.h). Three
// things change pictures without anything moving, and each is told apart on its own terms:
//  - Light that changes slowly over the whole picture (dusk, clouds, a camera's exposure)
//    moves almost every block the same way. The median of all blocks' differences from their
//    backgrounds, over the whole picture and not only the region, is that change; it is taken
//    away from every block before any block is judged, and every background follows it.
//    (An object filling more than half the picture is therefore partly taken for light.)
//  - Sensor noise and compression shimmer are absorbed by each block's own noise level, a
//    running mean absolute deviation: a block must stand out by a multiple of it (set by the
//    sensitivity) plus a small floor.
//  - A spot that changes all the time (an on-screen clock, a blinking marker) teaches its
//    noise level from its own changes: from every jump while it is already moving, and, once
//    it has changed a dozen times within half a minute or so, from every new start. Its level
//    so rises until it stops firing, and stays up while it goes on flickering. An object that
//    passes changes a block twice; one that arrives and stays, once.
// Blocks judged moving follow what they see only slowly, so an object passing does not become
// background, but one that stays (absorbAfterMs) is taken in.
//
// A picture has motion when the moving blocks cover at least smallestObjectShare of the
// region. Blocks partly inside the region count by the share of the region's area they
// cover. Pictures with motion make events (motion_events.h).
//
// The first warmUpMs of pictures only learn. A change of picture size, a moment earlier than
// the one before, or more than ten seconds between two pictures starts the learning again.
// Tables are sized at the first picture and when the size changes; nothing else allocates.
// Not thread-safe: one detector per camera and span, fed from one thread.

#include <cstdint>
#include <optional>
#include <vector>

#include "motion/block_background.h"
#include "motion/block_grid.h"
#include "motion/luma_view.h"
#include "motion/motion_event.h"
#include "motion/motion_events.h"
#include "motion/motion_settings.h"

namespace orvix {

struct MotionVerdict {
  bool judged = false;    // false: the picture was unusable (no pixels, no size, short stride)
  bool learning = false;  // the picture only taught the detector (warm-up)
  double movingShare = 0.0;  // of the region, 0..1, for an activity strip
  PixelBox movingBox;        // bounds of the moving blocks inside the region; empty if none
  bool hasMotion = false;
  // This picture is now the open event's peak: keep a copy of it for the event's thumbnail.
  bool newPeak = false;
  // An event that ended before this picture (the picture may have opened the next one).
  std::optional<MotionEvent> closed;
};

class MotionDetector {
 public:
  explicit MotionDetector(const MotionSettings& settings = {});

  // luma: the camera's own pixels; momentMs: the picture's moment on any fixed scale, not
  // going back. Pictures are counted from 0 in the order fed, unusable ones included.
  MotionVerdict Feed(const LumaView& luma, int64_t momentMs);

  // Ends the span: closes and returns the open event, if it is long enough.
  std::optional<MotionEvent> Finish();

  // Watches another part of the camera from the next picture on; what was learned is kept
  // (it is learned over the whole picture).
  void SetRegion(PixelBox region);

  const MotionSettings& settings() const { return settings_; }
  // The block layout of the last picture's size.
  const BlockGrid& grid() const { return grid_; }

 private:
  void RestartLearning(int64_t momentMs);
  void MeasureRegion(MotionVerdict& verdict) const;

  MotionSettings settings_;
  BlockBackground::Threshold threshold_;
  BlockGrid grid_;
  BlockBackground background_;
  MotionEvents events_;
  std::vector<float> means_;
  std::vector<float> regionWeights_;
  std::vector<uint8_t> moving_;
  int64_t pictureIndex_ = 0;
  int64_t learningSinceMs_ = 0;
  std::optional<int64_t> lastMomentMs_;
};

}  // namespace orvix
