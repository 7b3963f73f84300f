#pragma once
// The simulated recording: one span of time ending at start-up, with a gap in the middle,
// that grows at its end in steps while the program runs (as a recorder keeps recording).
// All moments are whole seconds since 1970 in recorder time.

#include <cstdint>
#include <optional>

namespace orvix::recorder {

class Recording {
 public:
  // `lengthSeconds` of recording ending at `end`; the end moves on by `stepSeconds` each
  // time that much time has passed since `end`.
  Recording(int64_t end, int64_t lengthSeconds, int64_t stepSeconds);

  int64_t First() const { return first_; }
  int64_t GapStart() const { return gapStart_; }  // first moment not recorded
  int64_t GapEnd() const { return gapEnd_; }      // first moment recorded again
  int64_t EndAtStart() const { return end_; }     // the last moment recorded at start-up
  // The last recorded moment at wall-clock time `now`.
  int64_t LastAt(int64_t now) const;

  bool IsRecorded(int64_t moment, int64_t now) const;

  // The recorded moment nearest to `wanted`; nothing when `wanted` lies outside the span.
  std::optional<int64_t> Nearest(int64_t wanted, int64_t now) const;

 private:
  int64_t first_, gapStart_, gapEnd_, end_, step_;
};

}  // namespace orvix::recorder
