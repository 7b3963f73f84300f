/*
 * Write queues buffers in a ring under lock_. Tick, run by a timer on the owning thread, pushes
 * them into the sink in order and hands each back once the sink's played time passes its end
 * offset. Reset and Close hand everything back at once.
 */
#include "media/qt_audio_device.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>

namespace orvix {

QtAudioDevice::QtAudioDevice(QObject* parent) : QObject(parent) {}

QtAudioDevice::~QtAudioDevice() { Close(); }

bool QtAudioDevice::Open(AudioDeviceListener& listener) {
  // When already open, the first listener stays bound.
  if (sink_ != nullptr) return true;
  if (QMediaDevices::audioOutputs().isEmpty()) return false;
  QAudioFormat format;
  format.setSampleRate(kSampleRate);
  format.setChannelCount(kChannels);
  format.setSampleFormat(QAudioFormat::Int16);
  const QAudioDevice output = QMediaDevices::defaultAudioOutput();
  if (output.isNull() || !output.isFormatSupported(format)) return false;
  sink_ = new QAudioSink(output, format, this);
  input_ = sink_->start();
  if (input_ == nullptr) {
    delete sink_;
    sink_ = nullptr;
    return false;
  }
  {
    std::lock_guard guard(lock_);
    listener_ = &listener;
    // These are cleared under the lock because Write and Reset may run on other threads.
    head_ = count_ = 0;
    queuedBytes_ = 0;
    restart_ = false;
  }
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
  timer_->start(kTickMs);
  return true;
}

bool QtAudioDevice::Write(uint32_t index, const uint8_t* data, uint32_t length) {
  std::lock_guard guard(lock_);
  if (listener_ == nullptr || count_ == kMaxQueued || data == nullptr) return false;
  // End offsets accumulate: buffers of 100 then 200 bytes end at 100 and 300.
  queuedBytes_ += length;
  queue_[(head_ + count_) % kMaxQueued] = {index, data, length, 0, queuedBytes_};
  ++count_;
  return true;
}

void QtAudioDevice::HandBackAll() {
  for (; count_ > 0; --count_, head_ = (head_ + 1) % kMaxQueued) {
    if (listener_ != nullptr) listener_->BufferDone(queue_[head_].index, true);
  }
  head_ = 0;
  // Offsets start from zero again to match the sink's played time after the restart.
  queuedBytes_ = 0;
}

void QtAudioDevice::Reset() {
  std::lock_guard guard(lock_);
  HandBackAll();
  restart_ = true;
}

void QtAudioDevice::Close() {
  {
    std::lock_guard guard(lock_);
    HandBackAll();
    listener_ = nullptr;
  }
  delete timer_;
  timer_ = nullptr;
  if (sink_ != nullptr) sink_->stop();
  delete sink_;
  sink_ = nullptr;
  input_ = nullptr;
}

void QtAudioDevice::Tick() {
  std::lock_guard guard(lock_);
  // When closed, or when the restart failed, there is nothing to push or report.
  if (sink_ == nullptr || listener_ == nullptr) return;
  if (restart_) {
    // Drop what the sink still holds from before the reset; its played time starts again.
    restart_ = false;
    sink_->reset();
    input_ = sink_->start();
    if (input_ == nullptr) return;
  }
  // This stops at the first buffer not wholly pushed, so bytes reach the sink in queue order.
  for (uint32_t i = 0; i < count_; ++i) {
    Queued& q = queue_[(head_ + i) % kMaxQueued];
    const qint64 room = sink_->bytesFree();
    if (q.pushed < q.length && room > 0) {
      const qint64 want = std::min<qint64>(q.length - q.pushed, room);
      const qint64 put = input_->write(reinterpret_cast<const char*>(q.data + q.pushed), want);
      if (put > 0) q.pushed += static_cast<uint32_t>(put);
    }
    if (q.pushed < q.length) break;
  }
  // The played time in microseconds is turned into a byte offset on the same scale as each
  // buffer's end.
  const uint64_t played =
      static_cast<uint64_t>(sink_->processedUSecs()) * kBytesPerSecond / 1000000;
  // A buffer ending at 300 with 250 bytes played stays queued until a later tick.
  while (count_ > 0 && queue_[head_].pushed == queue_[head_].length && queue_[head_].end <= played) {
    listener_->BufferDone(queue_[head_].index, true);
    head_ = (head_ + 1) % kMaxQueued;
    --count_;
  }
}

}  // namespace orvix
