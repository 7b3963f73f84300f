#pragma once
// The view's fields that several threads read and write: the window thread (commands), the
// receive thread (dispatcher) and the decode thread. Each is a single word that is read and
// written whole, so each is an atomic; none of them needs to change together with another.

#include <atomic>
#include <cstdint>

namespace orvix {

enum StreamMode : uint32_t { kStreamLive = 0, kStreamSearch = 1 };

inline constexpr uint32_t kFrameTicksNtsc = 3003;  // 1/90,000 s per frame at 29.97 fps
inline constexpr uint32_t kFrameTicksPal = 3600;   // 25 fps

struct LinkState {
  std::atomic<uint32_t> streamMode{kStreamLive};
  std::atomic<uint32_t> playbackRunning{0};
  std::atomic<uint32_t> channelGroup{0};
  std::atomic<uint16_t> channelCount{0};
  std::atomic<uint32_t> frameTicks{kFrameTicksNtsc};
  std::atomic<uint32_t> searchPositionDate{0};
  std::atomic<uint32_t> searchPositionTime{0};
  std::atomic<uint32_t> searchPositionReady{0};
  std::atomic<uint32_t> pendingBody{0};
  std::atomic<uint32_t> debugMode{0};
  std::atomic<uint32_t> audioEnabled{0};

  // What the link state initialisation sets before any connection.
  void Initialise() {
    streamMode = kStreamLive;
    playbackRunning = 0;
    frameTicks = kFrameTicksNtsc;
    searchPositionDate = 0;
    searchPositionTime = 0;
    channelGroup = 0;
    searchPositionReady = 0;
    debugMode = 0;
    channelCount = 0;
    pendingBody = 0;
  }
};

}  // namespace orvix
