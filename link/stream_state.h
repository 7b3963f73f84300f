#pragma once
// What the workers read of the recorder control's state, and what the receive thread learns
// for everyone. The window thread's commands set the mode, the playing flag and the audio
// switch; the receive thread sets the channel count and the frame length from the recorder's
// device info; the decode thread reads the mode, the playing flag, the speed, the frame
// length and the audio switch. Each field is one word read and written whole and none has to change together
// with another, so each is an atomic of its own.
//
// The session keeps one for its connection; what only the window thread needs (the shown
// group, the search position, the debug mode) stays in the recorder control.

#include <atomic>
#include <cstdint>

namespace orvix {

enum StreamMode : uint32_t { kStreamLive = 0, kStreamSearch = 1 };

inline constexpr uint32_t kFrameTicksNtsc = 3003;  // 1/90,000 s per frame at 29.97 fps
inline constexpr uint32_t kFrameTicksPal = 3600;   // 25 fps

// Playback speed in eighths of real time: 1 is 1/8x, 8 real time, 128 is 16x.
inline constexpr uint32_t kNormalSpeedEighths = 8;

struct StreamState {
  std::atomic<uint32_t> streamMode{kStreamLive};
  std::atomic<bool> playbackRunning{false};
  std::atomic<uint16_t> channelCount{0};
  std::atomic<uint32_t> frameTicks{kFrameTicksNtsc};
  std::atomic<bool> audioEnabled{false};
  std::atomic<uint32_t> speedEighths{kNormalSpeedEighths};
};

}  // namespace orvix
