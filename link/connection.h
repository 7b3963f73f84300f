#pragma once
// The life of one connection to the recorder: its set-up, the socket's connect, the start of
// the receive and decode threads with the login behind them, and the three steps of the reset
// that returns everything to idle. The recorder control decides when each runs and puts its
// pauses between the reset's steps; the connection only does them, and tells what happened as
// link events.
//
// The parts it drives (socket, queues, dispatcher, receive thread) belong to the session that
// owns this object. Everything here runs on the window thread except Send and Post (any
// thread). Events of a connection that has been reset since are dropped: Post stamps each
// piece of work with the connection it belongs to.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "link/decode_worker.h"
#include "link/dispatcher.h"
#include "link/link_event.h"
#include "link/memory_trimmer.h"
#include "link/receive_thread.h"
#include "link/recorder_socket.h"
#include "link/request_sender.h"
#include "link/stream_state.h"
#include "link/window_work_queue.h"
#include "wire/auto_reset_event.h"
#include "wire/byte_queue.h"
#include "wire/parameter_sets.h"
#include "wire/record_queue.h"

namespace orvix {

class Connection : public RequestSender {
 public:
  // What the connection drives; all of it outlives the connection.
  struct Parts {
    RecorderSocket& socket;
    ReceiveThread& receiver;
    ByteQueue& bytes;
    RecordQueue& records;
    AutoResetEvent& recordsReady;
    ParameterSets& parameterSets;
    Dispatcher& dispatcher;
    StreamState& state;
  };

  // `onEvent` hears the connection's own events (connected, lost), on the window thread.
  Connection(const Parts& parts, std::function<void(const LinkEvent&)> onEvent);
  ~Connection() override;

  void SetDecodeWorker(DecodeWorker* worker) { decodeWorker_ = worker; }

  // The connection's set-up: parameter sets pending, no body pending, the byte queue open,
  // the channel count and device info forgotten. `liveGroup` is the group the login chain asks
  // for once the recorder is known.
  void BeginConnection(uint32_t liveGroup);
  // Starts connecting. Once connected: the receive thread, then the decode thread, then
  // REQ_LOGIN with `id` and `password`, and Connected is told. A connect that fails is told as
  // LinkLost at once rather than leaving the operator waiting.
  void Open(const std::string& address, uint16_t port, const std::string& id, const std::string& password);

  // The reset's steps, in this order. BeginReset: nothing more is acted on, the stream's stop
  // request (REQ_LIVE_STOP or REQ_PLAY_STOP by the stream's mode) is sent, the socket is shut
  // and the decode thread stopped; true when it was running (its pause is due).
  bool BeginReset();
  // The receive thread joined, the socket closed, the queues cleared and closed, the parameter
  // sets and the framer forgotten.
  void StopReceiving();
  // The reset is over: the allocator's freed memory goes back to the system.
  void EndReset();

  // RequestSender: one whole request, from any thread; it never waits. A send that fails on an
  // established connection is told as LinkLost.
  bool Send(const Request& request) override;

  // Runs `work` on the window thread, unless this connection has been reset by then. Any thread.
  void Post(std::function<void()> work);

  bool IsEstablished() const { return socket_.IsConnected(); }
  // Anything of a connection is open or running: a Connect must reset it first.
  bool IsInUse() const { return socket_.IsOpen() || HasWorkers() || bytes_.IsOpen(); }
  bool HasWorkers() const { return receiver_.IsRunning() || (decodeWorker_ && decodeWorker_->IsRunning()); }

 private:
  void OnConnectCompleted(int error);

  RecorderSocket& socket_;
  ReceiveThread& receiver_;
  ByteQueue& bytes_;
  RecordQueue& records_;
  AutoResetEvent& recordsReady_;
  ParameterSets& parameterSets_;
  Dispatcher& dispatcher_;
  StreamState& state_;
  DecodeWorker* decodeWorker_ = nullptr;
  std::function<void(const LinkEvent&)> onEvent_;
  std::unique_ptr<WindowWorkQueue> windowWork_;

  std::atomic<uint64_t> generation_{0};  // work posted for an older connection is dropped
  std::atomic<bool> resetting_{false};
  std::atomic<bool> sendFailureTold_{false};  // one report of a failed send per connection
  std::string loginId_, loginPassword_;  // for REQ_LOGIN once connected; forgotten then
  MemoryTrimmer trimmer_;
};

}  // namespace orvix
