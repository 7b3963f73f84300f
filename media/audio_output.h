#pragma once
// Audio output: gathers decoded PCM blocks and hands them to the sound device in chunks of at
// least startLevel bytes (half a second once the owner has set 32,000), through ten fixed
// device buffers that are recycled as the device reports them played.
//
// Threads: Feed runs on the decode thread, Reset and Open on the window thread; the object's
// lock serialises them, so a Reset never lands inside a Feed. BufferDone comes from the
// device's own thread and touches only atomics: freeHeaders and one queued flag per buffer.
// A buffer counts as free again only once: a completion for a buffer that is not queued
// (handed back by Reset, reported twice, done flag clear) changes nothing. Destroy the object
// only after the decode thread has ended; the destructor resets and closes the device.
// Nothing is allocated after construction.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "media/audio_device.h"

namespace orvix {

class AudioOutput final : public AudioDeviceListener {
 public:
  static constexpr uint32_t kBufferCount = 10;
  static constexpr uint32_t kDeviceBufferSize = 51200;
  static constexpr uint32_t kAccumulationSize = 1048576;
  // Half a second of sound: the start level the owner sets once the device is open.
  static constexpr uint32_t kHalfSecond = 32000;

  explicit AudioOutput(AudioDevice& device);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // True if the device is open afterwards (also when it already was), false if it refused.
  bool Open();
  void SetStartLevel(uint32_t level) { startLevel_.store(level, std::memory_order_relaxed); }
  // Decode thread: adds one block; a block that does not fit the accumulation buffer is
  // dropped whole.
  void Feed(const uint8_t* pcm, uint32_t length);
  // Window thread: empties the accumulation buffer and the device's queue.
  void Reset();

  void BufferDone(uint32_t index, bool done) override;

  // Read access for tests and status.
  bool IsOpen() const { return open_.load(std::memory_order_relaxed); }
  uint32_t HeldBytes() const;
  uint32_t StartLevel() const { return startLevel_.load(std::memory_order_relaxed); }
  uint32_t NextHeader() const;
  uint32_t FreeHeaders() const { return freeHeaders_.load(std::memory_order_relaxed); }
  // The bytes still held, at the front of the accumulation buffer (valid while nothing feeds).
  const uint8_t* HeldData() const { return accumulation_.get(); }

 private:
  void Submit(uint32_t length);

  AudioDevice& device_;
  mutable std::mutex lock_;
  std::unique_ptr<uint8_t[]> deviceBuffers_;  // kBufferCount x kDeviceBufferSize
  std::unique_ptr<uint8_t[]> accumulation_;
  uint32_t heldBytes_ = 0;   // guarded by lock_
  uint32_t nextHeader_ = 0;  // guarded by lock_
  std::atomic<uint32_t> startLevel_{0};
  std::atomic<uint32_t> freeHeaders_{kBufferCount};
  std::array<std::atomic<bool>, kBufferCount> queued_{};
  std::atomic<bool> open_{false};
};

}  // namespace orvix
