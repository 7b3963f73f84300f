#pragma once
// SpanTaker: what a span of the recording played as fast as it decodes goes into, an exported
// file or a motion search. The session's span run arms it when the recorder answers the
// span's search and looks at its progress while the span plays.

#include <cstdint>
#include <string>

namespace orvix {

class SpanTaker {
 public:
  struct Progress {
    uint64_t pictures = 0;  // taken
    bool pastEnd = false;   // a picture at the span's end or later came
    bool failed = false;    // the taker cannot go on (Error says why)
  };

  virtual ~SpanTaker() = default;
  // Pictures are taken only once armed, and only those decoded from records queued after
  // `afterSequence` (the record queue's place of the search answer): a picture of the stream
  // before, handed over late, is not the span's. Any thread.
  virtual void Arm(uint64_t afterSequence) = 0;
  // Any thread.
  virtual Progress SpanProgress() const = 0;
  // Why it failed, in its own words. Any thread.
  virtual std::string Error() const = 0;
};

}  // namespace orvix
