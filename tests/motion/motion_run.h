#pragma once
// Feeds a made-up scene to a detector at a steady picture rate and gathers what it said.

#include <cstdint>
#include <vector>

#include "motion/motion_detector.h"
#include "tests/motion/synthetic_scene.h"

namespace orvix::test {

struct MotionRun {
  std::vector<MotionEvent> events;  // closed while feeding, then the one Finish() closed
  std::vector<double> shares;       // per picture
  std::vector<bool> learning;       // per picture
  std::vector<int64_t> peakReports;  // indexes of the pictures reported as a new peak
  double largestShare = 0.0;         // of the judged pictures
  int64_t closedBeforeFinish = 0;
};

// draw(scene, momentMs) returns the picture of that moment (usually scene.Begin()...Take()).
template <typename Draw>
MotionRun RunScene(MotionDetector& detector, int picturesPerSecond, int64_t durationMs, Draw&& draw) {
  MotionRun run;
  for (int64_t i = 0;; ++i) {
    const int64_t momentMs = i * 1000 / picturesPerSecond;
    if (momentMs >= durationMs) break;
    const MotionVerdict verdict = detector.Feed(draw(momentMs), momentMs);
    run.shares.push_back(verdict.movingShare);
    run.learning.push_back(verdict.learning);
    if (!verdict.learning && verdict.movingShare > run.largestShare) run.largestShare = verdict.movingShare;
    if (verdict.newPeak) run.peakReports.push_back(i);
    if (verdict.closed) {
      run.events.push_back(*verdict.closed);
      ++run.closedBeforeFinish;
    }
  }
  if (auto last = detector.Finish()) run.events.push_back(*last);
  return run;
}

}  // namespace orvix::test
