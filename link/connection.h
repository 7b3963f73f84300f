#pragma once
// The life of one connection to the recorder: the Connect and Disconnect commands, the
// socket's events, the start and stop of the receive and decode threads, the keep-alive and
// progress timers, and the reset that returns everything to idle.
//
// Everything here runs on the window thread except Send (any thread) and the dispatcher
// events, which the receive thread raises and which are carried over to the window thread.
// The reset never waits on a worker that waits for the window thread: an open message box
// is cancelled before the receive thread is joined, and every worker wait is bounded.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "link/byte_queue.h"
#include "link/decode_event.h"
#include "link/decode_worker.h"
#include "link/dispatcher.h"
#include "link/link_state.h"
#include "link/receive_thread.h"
#include "link/record_queue.h"
#include "link/request_sender.h"
#include "link/timer_service.h"
#include "link/torv_socket.h"
#include "link/view_operations.h"
#include "link/window_work_queue.h"
#include "media/parameter_sets.h"
#include "media/time_manager.h"

namespace orvix {

class Connection : public RequestSender, private DispatcherEvents {
 public:
  // The reset's pauses: after the decode thread is told to stop, and before the display is
  // reset. Tests that cycle many connections shorten them.
  struct Pauses {
    std::chrono::milliseconds afterDecodeStop{200};
    std::chrono::milliseconds beforeDisplayReset{800};
  };

  Connection(ViewOperations& view, TimerService& timers, LinkState& state);
  ~Connection() override;

  void SetDecodeWorker(DecodeWorker* worker) { decodeWorker_ = worker; }
  void SetPauses(const Pauses& pauses) { pauses_ = pauses; }
  // Runs at Connect before the socket connects (the audio output's reset).
  void SetBeforeConnect(std::function<void()> hook) { beforeConnect_ = std::move(hook); }

  // Commands (control ids 20 and 21).
  void Connect();
  void Disconnect();
  // A window timer's tick, by id.
  void OnTimer(int id);
  void StartProgress();
  void StopProgress();

  // RequestSender: one whole request, from any thread. A send that fails on an established
  // connection resets it with "CONNECTION FAILURE".
  bool Send(const Request& request) override;

  bool IsEstablished() const { return socket_.IsConnected(); }
  bool HasWorkers() const { return receiveThread_.IsRunning() || (decodeWorker_ && decodeWorker_->IsRunning()); }

  Dispatcher& dispatcher() { return dispatcher_; }
  RecordQueue& records() { return records_; }
  ByteQueue& bytes() { return bytes_; }
  DecodeEvent& decodeEvent() { return decodeEvent_; }
  ParameterSets& parameterSets() { return parameterSets_; }
  TimeManager& clock() { return clock_; }
  LinkState& state() { return state_; }

 private:
  // DispatcherEvents, raised on the receive thread.
  void StartKeepAlive() override;
  void StopProgressIndicator() override;
  void FramingLost() override;

  void OnConnectCompleted(int error);
  void OnDataReady();
  void OnClosed();
  void Reset();
  // The recorder is gone (closed, refused, unframeable, or a send failed).
  void FailConnection();
  void PostToWindowThread(std::function<void()> work);

  ViewOperations& view_;
  TimerService& timers_;
  LinkState& state_;
  DecodeWorker* decodeWorker_ = nullptr;
  Pauses pauses_;
  std::function<void()> beforeConnect_;

  TimeManager clock_;
  ParameterSets parameterSets_;
  ByteQueue bytes_;
  RecordQueue records_;
  DecodeEvent decodeEvent_;
  Dispatcher dispatcher_;
  ReceiveThread receiveThread_;
  CTorvSocket socket_;
  std::unique_ptr<WindowWorkQueue> windowContext_;

  uint8_t receiveBuffer_[CTorvSocket::kReceiveBufferSize] = {};
  std::atomic<uint64_t> generation_{0};  // a queued failure of an old connection is ignored
  std::atomic<bool> resetting_{false};
  bool keepAliveMark_ = false;
  bool progressMark_ = false;
  std::u16string progressText_;
  int progressTicks_ = 0;
};

}  // namespace orvix
