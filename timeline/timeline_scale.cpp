/*
 * Holds the recording's range and the shown span inside it. SetRecording resets the view;
 * ZoomAround and Pan move it, and Clamp then pulls it back inside the recording; MomentAt,
 * FractionOf and MarkStep read it.
 */
#include "timeline/timeline_scale.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace orvix {

void TimelineScale::SetRecording(int64_t first, int64_t last) {
  if (first == first_ && last == last_) return;
  first_ = first;
  // A range reported backwards is shown as a single moment, which HasRecording treats as no
  // recording.
  last_ = std::max(first, last);
  ShowAll();
}

void TimelineScale::ShowAll() {
  from_ = first_;
  to_ = last_;
}

int64_t TimelineScale::MomentAt(double fraction) const {
  const double f = std::clamp(fraction, 0.0, 1.0);
  const auto moment = from_ + static_cast<int64_t>(std::llround(f * static_cast<double>(to_ - from_)));
  return std::clamp(moment, first_, last_);
}

double TimelineScale::FractionOf(int64_t moment) const {
  if (to_ <= from_) return 0;
  return static_cast<double>(moment - from_) / static_cast<double>(to_ - from_);
}

void TimelineScale::ZoomAround(double fraction, double factor) {
  if (!HasRecording() || !(factor > 0)) return;
  const double f = std::clamp(fraction, 0.0, 1.0);
  const double pivot = static_cast<double>(from_) + f * static_cast<double>(to_ - from_);
  const double widest = static_cast<double>(last_ - first_);
  const double span = std::clamp(static_cast<double>(to_ - from_) * factor,
                                 std::min(static_cast<double>(kNarrowestSeconds), widest), widest);
  // Showing [0,1000), zooming by 0.5 around the middle keeps the pivot 500 there: the span becomes
  // 500 and the view [250,750).
  from_ = static_cast<int64_t>(std::llround(pivot - f * span));
  to_ = from_ + static_cast<int64_t>(std::llround(span));
  Clamp();
}

void TimelineScale::Pan(double fraction) {
  const auto by = static_cast<int64_t>(std::llround(fraction * static_cast<double>(to_ - from_)));
  from_ += by;
  to_ += by;
  Clamp();
}

void TimelineScale::Clamp() {
  // With a recording of 0..1000 and a shown span of [-50,150), the span keeps its 200 s and
  // becomes [0,200).
  const int64_t span = std::min(to_ - from_, last_ - first_);
  if (from_ < first_) from_ = first_;
  if (from_ + span > last_) from_ = last_ - span;
  to_ = from_ + span;
}

int64_t TimelineScale::MarkStep(int widthPixels, int minPixels) const {
  static constexpr int64_t kSteps[] = {60,    120,   300,   600,   900,   1800,   3600,  7200,
                                       10800, 21600, 43200, 86400, 172800, 604800};
  const int64_t span = std::max<int64_t>(to_ - from_, 1);
  for (const int64_t step : kSteps) {
    // On a one-hour strip 600 px wide, marks 60 s apart sit 10 px apart; with minPixels 80, the
    // first step to pass is 600 s, at 100 px.
    if (static_cast<double>(step) / static_cast<double>(span) * widthPixels >= minPixels) return step;
  }
  return kSteps[std::size(kSteps) - 1];
}

}  // namespace orvix
