#pragma once
// The motion events of the events scene: a built-in, seeded script of objects that appear,
// move and leave at set moments of the recorder's time line, per camera. Each camera's time
// is cut into slots of a few minutes and each slot holds at most one event, drawn from a hash
// of the camera and the slot, so where an object is follows from the camera and the moment
// alone: live, and playback of a moment from wherever it started, show it at the same place.
// No event comes near the recording's edges (its start, the ends of its gap, its end when the
// program started), so none is cut by them.

#include <cstdint>
#include <optional>
#include <vector>

namespace orvix::recorder {

class Recording;

// Places on a camera in thousandths of its width (x) and height (y); 0 and 1000 are on its
// edges, where a centre leaves half the object out of view.
struct EventPoint {
  int x = 0, y = 0;
};

struct MotionEvent {
  uint32_t channel = 0;  // 1..16
  // Recorder base time, milliseconds since 1970; the object is in view from start to end.
  int64_t startMs = 0, endMs = 0;
  EventPoint from, to;    // its centre at the start and at the end, moving at an even pace
  int widthPermille = 0;  // its width, in thousandths of the camera's width
  int heightPercent = 0;  // its height, in hundredths of its width
  uint32_t look = 0;      // texture place and brightness
};

// A box in a camera's own pixels (its quarter of a group picture).
struct PixelBox {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

class MotionEventScript {
 public:
  static constexpr int64_t kSlotSeconds = 180;
  static constexpr int64_t kMinEventMs = 4000;
  static constexpr int64_t kMaxEventMs = 20000;
  // Nothing happens this close to a recording edge.
  static constexpr int64_t kQuietSeconds = 30;

  // `quietMoments`: seconds that no event may come within kQuietSeconds of.
  MotionEventScript(uint32_t channels, std::vector<int64_t> quietMoments);
  // Quiet around the recording's start, its gap's two ends and its end at start-up.
  static MotionEventScript ForRecording(const Recording& recording, uint32_t channels);

  // The event `channel` shows at `momentMs`, if any. No allocation.
  std::optional<MotionEvent> EventAt(uint32_t channel, int64_t momentMs) const;

  // Every event of every channel wholly inside [fromSecond, toSecond), ordered by start.
  std::vector<MotionEvent> EventsBetween(int64_t fromSecond, int64_t toSecond) const;

 private:
  std::optional<MotionEvent> EventOfSlot(uint32_t channel, int64_t slot) const;

  uint32_t channels_;
  std::vector<int64_t> quietMoments_;
};

// Where the object of `event` is at `momentMs` (clamped to the event) on a camera of
// `width` x `height` pixels, before clipping to the camera.
PixelBox EventBoxAt(const MotionEvent& event, int64_t momentMs, int width, int height);
// The part of `box` inside a camera of that size.
PixelBox ClipToCamera(const PixelBox& box, int width, int height);
// All the object covered over the event, in view.
PixelBox SweptBox(const MotionEvent& event, int width, int height);

}  // namespace orvix::recorder
