#pragma once
// Times a piece of work: runs it in batches and reports the best batch's mean, in milliseconds
// per call, so that one slow batch (another process on the machine) does not spoil the figure.

#include <chrono>

namespace orvix::bench {

template <typename Work>
double BestMillisecondsPerCall(Work&& work, int callsPerBatch, int batches = 7) {
  work();  // warm caches and lazily built tables
  double best = 1e30;
  for (int b = 0; b < batches; ++b) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < callsPerBatch; ++i) work();
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    best = std::min(best, spent.count() / callsPerBatch);
  }
  return best;
}

}  // namespace orvix::bench
