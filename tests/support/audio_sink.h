/*
 * Stands in for a sound card. Write appends the bytes to a record and queues the buffer's index,
 * and a background thread started in the constructor reports each queued index to the listener
 * after a 2 ms pause. Tests read the record through Samples, Bytes, Indexes and Queued. Locks are
 * taken deliver_ first, then lock_, and listener calls are made while holding deliver_ but not
 * lock_.
 */
#pragma once
// A sound device for tests: the audio player's sink without a sound card.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "media/audio_device.h"

namespace orvix::test {

// Keeps every byte written and reports each buffer played a couple of milliseconds later
// from its own thread, as a sound card's thread would. Reset and Close hand back what is
// queued; `deliver` keeps a report from landing after they return.
class SinkDevice : public AudioDevice {
 public:
  SinkDevice() : player_([this] { Play(); }) {}
  ~SinkDevice() override {
    {
      std::lock_guard guard(lock_);
      // Setting stop under lock_ keeps the player from missing the notify between its check and
      // its wait.
      stop_ = true;
    }
    wake_.notify_all();
    player_.join();
  }

  bool Open(AudioDeviceListener& listener) override {
    std::lock_guard guard(lock_);
    listener_ = &listener;
    return true;
  }
  bool Write(uint32_t index, const uint8_t* data, uint32_t length) override {
    {
      std::lock_guard guard(lock_);
      pcm_.insert(pcm_.end(), data, data + length);
      indexes_.push_back(index);
      queue_.push_back(index);
    }
    wake_.notify_all();
    return true;
  }
  void Reset() override { HandBack(); }
  void Close() override {
    HandBack();
    std::lock_guard guard(lock_);
    // Cleared only after HandBack, so the buffers handed back still reach the old listener.
    listener_ = nullptr;
  }

  std::vector<int16_t> Samples() const {
    std::lock_guard guard(lock_);
    std::vector<int16_t> samples(pcm_.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
      // Little-endian 16-bit samples: bytes 0x34, 0x12 give 0x1234. An odd trailing byte is
      // dropped by the size / 2.
      samples[i] = static_cast<int16_t>(pcm_[2 * i] | (pcm_[2 * i + 1] << 8));
    }
    return samples;
  }
  size_t Bytes() const {
    std::lock_guard guard(lock_);
    return pcm_.size();
  }
  std::vector<uint32_t> Indexes() const {
    std::lock_guard guard(lock_);
    return indexes_;
  }
  size_t Queued() const {
    std::lock_guard guard(lock_);
    return queue_.size();
  }

 private:
  void Play() {
    std::unique_lock guard(lock_);
    while (!stop_) {
      if (queue_.empty()) {
        wake_.wait(guard);
        continue;
      }
      // lock_ is released for the pause so Write and the readers are not held up. The queue is
      // checked again afterwards because HandBack may have emptied it meanwhile.
      guard.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      {
        std::lock_guard delivering(deliver_);
        uint32_t index = 0;
        AudioDeviceListener* to = nullptr;
        {
          std::lock_guard inner(lock_);
          // With no listener, before Open or after Close, the index stays queued and is tried
          // again after the next pause.
          if (!queue_.empty() && listener_ != nullptr) {
            index = queue_.front();
            queue_.pop_front();
            to = listener_;
          }
        }
        if (to != nullptr) to->BufferDone(index, true);
      }
      guard.lock();
    }
  }
  void HandBack() {
    std::lock_guard delivering(deliver_);
    std::deque<uint32_t> handedBack;
    AudioDeviceListener* to = nullptr;
    {
      std::lock_guard guard(lock_);
      // Swapping empties the queue under lock_, so the player finds nothing left. Holding deliver_
      // makes this wait for a report already under way.
      handedBack.swap(queue_);
      to = listener_;
    }
    if (to != nullptr) {
      for (uint32_t index : handedBack) to->BufferDone(index, true);
    }
  }

  mutable std::mutex lock_;
  std::mutex deliver_;
  std::condition_variable wake_;
  AudioDeviceListener* listener_ = nullptr;
  std::vector<uint8_t> pcm_;
  std::vector<uint32_t> indexes_;
  std::deque<uint32_t> queue_;
  bool stop_ = false;
  std::thread player_;
};

}  // namespace orvix::test
