#pragma once
// The timeline strip's view of the recording: which span of recorder time its width shows,
// how a place on it maps to a moment and back, its zoom and pan, and the step of its time
// marks. It opens at its widest, the recording's first to last moment; it zooms down to two
// minutes and never past the recording's ends.
//
// Places are fractions of the strip's width (0 its left edge, 1 its right), so the mapping
// holds at any size; moments are whole seconds since 1970 in recorder time.

#include <cstdint>

namespace orvix {

class TimelineScale {
 public:
  static constexpr int64_t kNarrowestSeconds = 120;

  // The recording's range as the recorder reports it. A new range opens the strip at its
  // widest again; the same range keeps the zoom and pan.
  void SetRecording(int64_t first, int64_t last);
  bool HasRecording() const { return last_ > first_; }

  int64_t shownFrom() const { return from_; }
  int64_t shownTo() const { return to_; }

  // The moment at `fraction` of the width, to the nearest second, inside the recording.
  int64_t MomentAt(double fraction) const;
  // Where `moment` is, as a fraction of the width (outside 0..1 when it is not shown).
  double FractionOf(int64_t moment) const;

  // Multiplies the shown span by `factor` (below 1 zooms in) keeping the moment at `fraction`
  // where it is, as far as the narrowest and widest spans and the recording's ends allow.
  void ZoomAround(double fraction, double factor);
  // Moves the shown span by `fraction` of its width (positive: later), inside the recording.
  void Pan(double fraction);
  // Shows the widest span again.
  void ShowAll();

  // The step between time marks, in seconds: the shortest of the usual clock steps (a minute
  // up to a week) that leaves at least `minPixels` between marks on a strip `widthPixels` wide.
  int64_t MarkStep(int widthPixels, int minPixels) const;

 private:
  void Clamp();

  int64_t first_ = 0, last_ = 0;
  int64_t from_ = 0, to_ = 0;
};

}  // namespace orvix
