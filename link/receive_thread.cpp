#include "link/receive_thread.h"

#include "link/dispatcher.h"

namespace orvix {

ReceiveThread::ReceiveThread(RecorderSocket& socket, ByteQueue& bytes, Dispatcher& dispatcher)
    : socket_(socket), bytes_(bytes), dispatcher_(dispatcher) {}

void ReceiveThread::Start() {
  Stop();
  running_ = true;
  thread_ = std::thread([this] { Run(); });
}

void ReceiveThread::Stop() {
  running_ = false;
  socket_.Wake();
  if (thread_.joinable()) thread_.join();
}

void ReceiveThread::Run() {
  bool lost = false;
  bool reported = false;
  RecorderSocket::PumpResult loss{};
  while (running_.load()) {
    if (dispatcher_.Step()) continue;
    if (lost) {
      // Reported only once the messages read before the loss have been acted on.
      if (!reported) {
        reported = true;
        // Our own shutdown also ends the pump; only a loss while still connected is news.
        if (running_.load() && socket_.IsConnected() && onLinkLost) onLinkLost(loss);
      }
      socket_.WaitForWake(kWaitLimit);
      continue;
    }
    const RecorderSocket::PumpResult r = socket_.Pump(bytes_, kWaitLimit);
    if (!r.lost) continue;
    lost = true;
    loss = r;
  }
}

}  // namespace orvix
