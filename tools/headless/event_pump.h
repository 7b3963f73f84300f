#pragma once
// Runs the Qt event loop of the calling thread until `done` holds or `timeout` passes: for the
// command-line tools, the tests and the benchmarks, which drive the real event loop from a
// plain loop. Between looks the thread sleeps `between`, so the loop neither spins on a core
// the viewer's own threads need nor adds more than that to a measured wait.

#include <QCoreApplication>
#include <QThread>
#include <chrono>

namespace orvix {

template <typename Done>
bool PumpUntil(Done done, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000),
               std::chrono::microseconds between = std::chrono::microseconds(2000)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::usleep(static_cast<unsigned long>(between.count()));
  }
  return true;
}

inline void PumpFor(std::chrono::milliseconds duration) {
  PumpUntil([] { return false; }, duration);
}

}  // namespace orvix
