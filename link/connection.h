#pragma once
// The life of one connection to the recorder: the Connect and Disconnect commands, the
// socket's outcome, the start and stop of the receive and decode threads, the keep-alive and
// progress timers, and the reset that returns everything to idle.
//
// The parts it drives (socket, queues, dispatcher, receive thread) belong to the session that
// owns this object; the connection owns only its own timers and steps. Everything here runs on
// the window thread except Send (any thread) and the dispatcher's events and the receive
// thread's loss report, which are carried over to the window thread.
//
// The window thread never waits here. The reset keeps its order and its two pauses (after the
// decode thread is told to stop, and before the display is reset), but as timed steps the
// event loop runs through; work that must follow a reset (the failure text, a Connect pressed
// meanwhile) is queued with WhenIdle and runs once the reset has finished. A pause of zero
// runs the next step at once. An open message box is cancelled before the receive thread is
// joined, and every worker wait is bounded, so no join can hang.

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QTimer>

#include "link/decode_worker.h"
#include "link/dispatcher.h"
#include "link/memory_trimmer.h"
#include "link/receive_thread.h"
#include "link/recorder_socket.h"
#include "link/request_sender.h"
#include "link/timer_service.h"
#include "link/view_operations.h"
#include "link/view_state.h"
#include "link/window_work_queue.h"
#include "wire/auto_reset_event.h"
#include "wire/byte_queue.h"
#include "wire/parameter_sets.h"
#include "wire/record_queue.h"

namespace orvix {

class Connection : public RequestSender {
 public:
  // The reset's pauses: after the decode thread is told to stop, and before the display is
  // reset. Tests that cycle many connections shorten them.
  struct Pauses {
    std::chrono::milliseconds afterDecodeStop{200};
    std::chrono::milliseconds beforeDisplayReset{800};
  };

  // What the connection drives; all of it outlives the connection.
  struct Parts {
    RecorderSocket& socket;
    ReceiveThread& receiver;
    ByteQueue& bytes;
    RecordQueue& records;
    AutoResetEvent& recordsReady;
    ParameterSets& parameterSets;
    Dispatcher& dispatcher;
    ViewState& state;
    ViewOperations& view;
    TimerService& timers;
  };

  explicit Connection(const Parts& parts);
  // Ends a connection still in use at once, without the reset's pauses.
  ~Connection() override;

  void SetDecodeWorker(DecodeWorker* worker) { decodeWorker_ = worker; }
  void SetPauses(const Pauses& pauses) { pauses_ = pauses; }
  // Runs at Connect before the socket connects (the audio output's reset).
  void SetBeforeConnect(std::function<void()> hook) { beforeConnect_ = std::move(hook); }

  // What the link's life tells those who watch over it (the video watchdog, the reconnect),
  // always on the window thread; any of them may be empty.
  struct LinkEvents {
    // The login chain is through and live pictures are due.
    std::function<void()> ready;
    // The link failed without the operator asking, and the reset is over ("CONNECTION
    // FAILURE" is shown); `cause` in words for the log.
    std::function<void(const std::string& cause)> failed;
    // The recorder refused the login; its refusal is shown as always.
    std::function<void()> loginRefused;
  };
  void AddLinkEvents(LinkEvents events) { linkEvents_.push_back(std::move(events)); }

  // Commands (control ids 20 and 21). A Connect during a reset runs once the reset is done.
  void Connect();
  void Disconnect();
  // A window timer's tick, by id.
  void OnTimer(int id);
  void StartProgress();
  void StopProgress();

  // RequestSender: one whole request, from any thread; it never waits. A send that fails on an
  // established connection resets it with "CONNECTION FAILURE".
  bool Send(const Request& request) override;

  // The dispatcher's events, raised on the receive thread and carried to the window thread:
  // the login was accepted (the keep-alive timer starts), a search was answered (the progress
  // dots stop), the stream cannot be framed any more (the connection is reset), the login
  // was refused (the connection is reset, then the refusal's box opens), the recorder sent an
  // error (a search under way ends with it).
  void StartKeepAlive();
  void StopProgressIndicator();
  void FramingLost();
  void LoginRefused(const std::string& messageBoxText);
  void RecorderError();
  void LoginChainDone();

  // The owner judged the established link dead (it stays silent although data is due): it is
  // reset with "CONNECTION FAILURE" like any link the recorder lost. Window thread.
  void GiveUpSilentLink(const std::string& cause);

  bool IsEstablished() const { return socket_.IsConnected(); }
  bool HasWorkers() const { return receiver_.IsRunning() || (decodeWorker_ && decodeWorker_->IsRunning()); }
  bool IsResetting() const { return resetting_; }

  // Runs `work` on the window thread once no reset is under way: at once when none is, else
  // when the reset under way has finished, in the order asked.
  void WhenIdle(std::function<void()> work);
  // The owner is going away: a connection in use is reset and any reset under way finished
  // at once, without pauses; work waiting for the reset is dropped. Safe to repeat.
  void Shutdown();

 private:
  using Step = void (Connection::*)();

  void OnConnectCompleted(int error);
  void OnLinkLost(const RecorderSocket::PumpResult& cause);
  void StartReset();
  // The reset's steps, in order.
  void ResetStopReceiving();
  void ResetFinish();
  // Runs `step` after `pause` (at once for a pause of zero, or while finishing now).
  void After(std::chrono::milliseconds pause, Step step);
  void RunIdleWork();
  // The recorder is gone (closed, refused, unframeable, or a send failed); `cause` for the log
  // and for those watching the link.
  void FailConnection(const std::string& cause);
  // A search the recorder answered with an error: the dots stop and the operator can search
  // again at once (Play and Pause stay off: nothing was found to play).
  void EndRefusedSearch();
  // Posts `work` to the window thread, dropped if the connection has been reset meanwhile.
  void PostForThisConnection(std::function<void()> work);

  RecorderSocket& socket_;
  ReceiveThread& receiver_;
  ByteQueue& bytes_;
  RecordQueue& records_;
  AutoResetEvent& recordsReady_;
  ParameterSets& parameterSets_;
  Dispatcher& dispatcher_;
  ViewState& state_;
  ViewOperations& view_;
  TimerService& timers_;
  DecodeWorker* decodeWorker_ = nullptr;
  Pauses pauses_;
  std::function<void()> beforeConnect_;
  std::vector<LinkEvents> linkEvents_;
  std::unique_ptr<WindowWorkQueue> windowWork_;

  std::atomic<uint64_t> generation_{0};  // a queued failure of an old connection is ignored
  std::atomic<bool> resetting_{false};
  QTimer stepTimer_;         // the pause before the reset's next step
  Step pendingStep_ = nullptr;
  bool finishingNow_ = false;
  std::deque<std::function<void()>> idleWork_;
  MemoryTrimmer trimmer_;
  bool keepAliveMark_ = false;
  // Set while a search waits for its answer: the search commands start the dots before the
  // request leaves, and a result, Live, Disconnect and the tick limit stop them. Window
  // thread only, so an answer is weighed in order with the commands given meanwhile.
  bool progressMark_ = false;
  std::u16string progressText_;
  int progressTicks_ = 0;
};

}  // namespace orvix
