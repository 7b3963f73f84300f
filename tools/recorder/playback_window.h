#pragma once
// How far playback may run ahead of the client. The client sends a go-ahead (ACK with body
// 198) as it decodes each key frame while playing; the recorder starts a new group of
// pictures only while it is at most `windowGops` groups past the last one acknowledged, so a
// client that stops sending go-aheads (pause) stops receiving after that window.

#include <cstdint>

namespace orvix::recorder {

class PlaybackWindow {
 public:
  explicit PlaybackWindow(uint32_t windowGops) : window_(windowGops) {}

  void Restart() { sent_ = acked_ = 0; }

  // Whether the next group of pictures may start.
  bool MayStartGroup() const { return sent_ < acked_ + 1 + window_; }
  void OnGroupStarted() { ++sent_; }

  // A go-ahead never grants more than the groups already sent: extra ones (the Play
  // command's resume) do not pile up into an unbounded allowance.
  void OnGoAhead() {
    if (acked_ < sent_) ++acked_;
  }

  uint64_t groupsSent() const { return sent_; }
  uint64_t goAheads() const { return acked_; }

 private:
  uint64_t window_;
  uint64_t sent_ = 0;
  uint64_t acked_ = 0;
};

}  // namespace orvix::recorder
