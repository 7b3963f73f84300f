#include "link/memory_trimmer.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvix {

MemoryTrimmer::~MemoryTrimmer() {
  if (thread_.joinable()) thread_.join();
}

void MemoryTrimmer::TrimSoon() {
#if defined(__GLIBC__)
  if (trimming_.load()) return;
  if (thread_.joinable()) thread_.join();  // the last trim is over: its thread is ending
  trimming_ = true;
  thread_ = std::thread([this] {
    malloc_trim(0);
    trimming_ = false;
  });
#endif
}

}  // namespace orvix
