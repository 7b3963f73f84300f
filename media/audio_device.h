#pragma once
// The sound device behind AudioOutput: plays 16-bit mono PCM at 32,000 Hz from buffers the
// caller owns, and reports each buffer back once it has been played.
//
// Contract: a buffer passed to Write stays untouched by the caller until it is reported
// done. Completions may arrive on any thread. Reset and Close return only after every queued
// buffer has been handed back; no completion for those buffers arrives after they return.

#include <cstdint>

namespace orvix {

// Told when the device has finished with buffer `index`; `done` is clear for a buffer the
// device hands back without having taken it (such reports change nothing).
class AudioDeviceListener {
 public:
  virtual void BufferDone(uint32_t index, bool done) = 0;

 protected:
  ~AudioDeviceListener() = default;
};

class AudioDevice {
 public:
  static constexpr int kSampleRate = 32000;
  static constexpr int kChannels = 1;
  static constexpr int kBitsPerSample = 16;
  static constexpr int kBytesPerSecond = kSampleRate * kChannels * kBitsPerSample / 8;

  virtual ~AudioDevice() = default;

  // Opens the device in the fixed format above; completions go to `listener` until Close.
  virtual bool Open(AudioDeviceListener& listener) = 0;
  // Queues `length` bytes of buffer `index` for playing after those already queued.
  // false: nothing was queued and no completion will come for it.
  virtual bool Write(uint32_t index, const uint8_t* data, uint32_t length) = 0;
  // Stops playing and hands back every queued buffer.
  virtual void Reset() = 0;
  virtual void Close() = 0;
};

}  // namespace orvix
