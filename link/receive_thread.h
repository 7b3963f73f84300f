#pragma once
// The receive thread: reads the recorder's bytes from the socket itself and frames and
// dispatches them. It runs the dispatch step back to back while it makes progress; when it
// makes none it waits on the socket (bytes to read, room to write queued requests) or a wake,
// never on a timer. When the link is lost it first acts on every whole message that came
// before the loss (a recorder that refuses a login and hangs up has said why), then says so
// once through onLinkLost and only waits to be stopped; a loss caused by our own shutdown is
// not reported.
//
// Started after the byte queue is open and the socket connected, stopped before either is
// closed; Start and Stop run on the window thread. Stop clears the run flag and wakes the
// socket's wait, so it ends within one dispatch step (or a message box the reset cancels).

#include <atomic>
#include <functional>
#include <thread>

#include "link/recorder_socket.h"

namespace orvix {

class ByteQueue;
class Dispatcher;

class ReceiveThread {
 public:
  // The longest single wait: a stalled outgoing queue is looked at this often.
  static constexpr std::chrono::milliseconds kWaitLimit{1000};

  ReceiveThread(RecorderSocket& socket, ByteQueue& bytes, Dispatcher& dispatcher);
  ~ReceiveThread() { Stop(); }

  // Called on this thread, once per start, when the recorder closed or the link broke.
  std::function<void(const RecorderSocket::PumpResult& cause)> onLinkLost;

  void Start();
  void Stop();
  bool IsRunning() const { return thread_.joinable(); }

 private:
  void Run();

  RecorderSocket& socket_;
  ByteQueue& bytes_;
  Dispatcher& dispatcher_;
  std::atomic<bool> running_{false};
  std::thread thread_;
};

}  // namespace orvix
