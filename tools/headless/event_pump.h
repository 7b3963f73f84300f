#pragma once
// Runs the Qt event loop of the calling thread until `done` holds or `timeout` passes: for the
// command-line tools and the tests, which drive the real event loop from a plain loop.

#include <QCoreApplication>
#include <QThread>
#include <chrono>

namespace orvix {

template <typename Done>
bool PumpUntil(Done done, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(2);
  }
  return true;
}

inline void PumpFor(std::chrono::milliseconds duration) {
  PumpUntil([] { return false; }, duration);
}

}  // namespace orvix
