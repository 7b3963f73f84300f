#pragma once
// The form's state that the workers read as well: the window thread's commands set most of it,
// the receive thread sets what the recorder reports (channel count, frame length, the first
// search position) and the decode thread reads the mode, the playing flag, the frame length
// and the audio switch. Each field is one word read and written whole and none has to change
// together with another, so each is an atomic of its own.
//
// The session keeps one for every client of the link, with or without a window; the framing
// state of the receive thread is not here but in the message framer.

#include <atomic>
#include <cstdint>

namespace orvix {

enum StreamMode : uint32_t { kStreamLive = 0, kStreamSearch = 1 };

inline constexpr uint32_t kFrameTicksNtsc = 3003;  // 1/90,000 s per frame at 29.97 fps
inline constexpr uint32_t kFrameTicksPal = 3600;   // 25 fps

struct ViewState {
  std::atomic<uint32_t> streamMode{kStreamLive};
  std::atomic<bool> playbackRunning{false};
  std::atomic<uint32_t> channelGroup{0};
  std::atomic<uint16_t> channelCount{0};
  std::atomic<uint32_t> frameTicks{kFrameTicksNtsc};
  std::atomic<uint32_t> searchPositionDate{0};
  std::atomic<uint32_t> searchPositionTime{0};
  std::atomic<bool> searchPositionReady{false};
  std::atomic<bool> debugMode{false};
  std::atomic<bool> audioEnabled{false};

  // The values before any connection (the form's set-up). The audio switch is the operator's
  // and stays as it is.
  void Initialise() {
    streamMode = kStreamLive;
    playbackRunning = false;
    frameTicks = kFrameTicksNtsc;
    searchPositionDate = 0;
    searchPositionTime = 0;
    channelGroup = 0;
    searchPositionReady = false;
    debugMode = false;
    channelCount = 0;
  }
};

}  // namespace orvix
