#pragma once
// The sound device on Qt Multimedia: a QAudioSink on the default output in push mode.
//
// Write only records the buffer (any thread); a timer on the owning thread pushes queued
// bytes into the sink as it has room and reports a buffer done once the sink's played time
// has passed its last byte. Reset may come from any thread: it hands every queued buffer
// back at once and the next tick restarts the sink. All shared state is under lock_, and
// reports are delivered under it too, so none arrives after Reset or Close returns.
// Open and Close run on the thread that owns the object (the window thread).

#include <QObject>

#include <array>
#include <cstdint>
#include <mutex>

#include "media/audio_device.h"

class QAudioSink;
class QIODevice;
class QTimer;

namespace orvix {

class QtAudioDevice final : public QObject, public AudioDevice {
 public:
  static constexpr int kTickMs = 10;
  static constexpr uint32_t kMaxQueued = 16;

  explicit QtAudioDevice(QObject* parent = nullptr);
  ~QtAudioDevice() override;

  // false, with nothing changed, when the machine has no sound output or it refuses the format.
  bool Open(AudioDeviceListener& listener) override;
  bool Write(uint32_t index, const uint8_t* data, uint32_t length) override;
  void Reset() override;
  void Close() override;

 private:
  struct Queued {
    uint32_t index;
    const uint8_t* data;
    uint32_t length;
    uint32_t pushed;  // bytes already in the sink
    uint64_t end;     // stream offset just past the buffer since the sink started
  };

  void Tick();
  void HandBackAll();  // under lock_

  std::mutex lock_;
  AudioDeviceListener* listener_ = nullptr;  // non-null while open
  std::array<Queued, kMaxQueued> queue_{};   // ring, oldest at head_
  uint32_t head_ = 0;
  uint32_t count_ = 0;
  uint64_t queuedBytes_ = 0;  // stream offset of the next buffer written
  bool restart_ = false;      // Reset asked for the sink to drop what it holds

  // Owning thread only.
  QAudioSink* sink_ = nullptr;
  QIODevice* input_ = nullptr;
  QTimer* timer_ = nullptr;
};

}  // namespace orvix
