#include "media/audio_output.h"

#include <algorithm>
#include <cstring>

namespace orvix {

AudioOutput::AudioOutput(AudioDevice& device)
    : device_(device),
      deviceBuffers_(new uint8_t[size_t{kBufferCount} * kDeviceBufferSize]()),
      accumulation_(new uint8_t[kAccumulationSize]()) {
  for (auto& flag : queued_) flag.store(false, std::memory_order_relaxed);
}

AudioOutput::~AudioOutput() {
  std::lock_guard guard(lock_);
  if (open_.load(std::memory_order_relaxed)) {
    device_.Reset();
    open_.store(false, std::memory_order_relaxed);
    device_.Close();
  }
}

bool AudioOutput::Open() {
  std::lock_guard guard(lock_);
  if (open_.load(std::memory_order_relaxed)) return true;
  // Completions may arrive as soon as the device is open, so count as open first.
  open_.store(true, std::memory_order_relaxed);
  if (!device_.Open(*this)) {
    open_.store(false, std::memory_order_relaxed);
    return false;
  }
  return true;
}

void AudioOutput::Feed(const uint8_t* pcm, uint32_t length) {
  if (pcm == nullptr || length == 0) return;
  std::lock_guard guard(lock_);
  if (length > kAccumulationSize - heldBytes_) return;
  std::memcpy(accumulation_.get() + heldBytes_, pcm, length);
  heldBytes_ += length;
  if (heldBytes_ < startLevel_.load(std::memory_order_relaxed)) return;
  const uint32_t chunk = std::min(heldBytes_, kDeviceBufferSize);
  Submit(chunk);
  heldBytes_ -= chunk;
  std::memmove(accumulation_.get(), accumulation_.get() + chunk, heldBytes_);
}

// Called under lock_. A chunk with no free buffer, or with no open device to play it, is
// dropped; a buffer is only used up once the device has really queued it.
void AudioOutput::Submit(uint32_t length) {
  if (!open_.load(std::memory_order_relaxed)) return;
  if (freeHeaders_.load(std::memory_order_relaxed) == 0) return;
  const uint32_t index = nextHeader_;
  // Never overwrite a buffer the device still plays (completions out of order).
  if (queued_[index].load(std::memory_order_acquire)) return;
  uint8_t* buffer = deviceBuffers_.get() + size_t{index} * kDeviceBufferSize;
  std::memcpy(buffer, accumulation_.get(), length);
  queued_[index].store(true, std::memory_order_release);
  freeHeaders_.fetch_sub(1, std::memory_order_relaxed);
  if (!device_.Write(index, buffer, length)) {
    queued_[index].store(false, std::memory_order_relaxed);
    freeHeaders_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  nextHeader_ = (index + 1) % kBufferCount;
}

void AudioOutput::Reset() {
  std::lock_guard guard(lock_);
  if (open_.load(std::memory_order_relaxed)) device_.Reset();
  // The device has handed back every buffer; none of them is counted again.
  for (auto& flag : queued_) flag.store(false, std::memory_order_release);
  freeHeaders_.store(kBufferCount, std::memory_order_relaxed);
  heldBytes_ = 0;
  nextHeader_ = 0;
}

void AudioOutput::BufferDone(uint32_t index, bool done) {
  if (!open_.load(std::memory_order_relaxed) || !done || index >= kBufferCount) return;
  if (queued_[index].exchange(false, std::memory_order_acq_rel)) {
    freeHeaders_.fetch_add(1, std::memory_order_relaxed);
  }
}

uint32_t AudioOutput::HeldBytes() const {
  std::lock_guard guard(lock_);
  return heldBytes_;
}

uint32_t AudioOutput::NextHeader() const {
  std::lock_guard guard(lock_);
  return nextHeader_;
}

}  // namespace orvix
