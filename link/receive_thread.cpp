#include "link/receive_thread.h"

#include <chrono>

namespace orvix {

void ReceiveThread::Start(Dispatcher& dispatcher) {
  Stop();
  runFlag_ = 1;
  thread_ = std::thread([this, &dispatcher] { Run(dispatcher); });
}

void ReceiveThread::Stop() {
  runFlag_ = 0;
  if (thread_.joinable()) thread_.join();
}

void ReceiveThread::Run(Dispatcher& dispatcher) {
  while (runFlag_.load() == 1) {
    if (!dispatcher.Step()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace orvix
