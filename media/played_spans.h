#pragma once
// What playback showed, for the timeline's knowledge of the recording: the runs of recorded
// seconds whose pictures were shown, and the leaps inside one stream, where the recorder's
// pictures went on more than a second later than the one before: no video lies between.
// A search or a jump starts a new stream, so its landing is never taken for a leap.
//
// The decode thread notes each picture it shows; the window thread takes what was noted now
// and then. Moments are whole seconds since 1970 in recorder time. Bounded: past kMaxNoted
// runs or leaps not taken, the oldest are forgotten (logged once).

#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "media/logged_causes.h"

namespace orvix {

class PlayedSpans {
 public:
  using Span = std::pair<int64_t, int64_t>;  // [first, second)
  static constexpr size_t kMaxNoted = 4096;

  // Decode thread: a picture of `second` was shown; `continues`: it follows the picture shown
  // before it in the same stream.
  void Shown(int64_t second, bool continues);

  struct Noted {
    std::vector<Span> seen;   // seconds shown, as runs
    std::vector<Span> leaps;  // [last second before, first second after)
  };
  // Window thread: what was noted since the last call; the run still going on is in `seen`
  // each time until it ends.
  Noted Take();

 private:
  void EndRun();

  std::mutex mutex_;
  std::optional<Span> run_;
  Noted noted_;
  LoggedCauses logged_;
};

}  // namespace orvix
