#pragma once
// This process's threads and open descriptors, for tests that check a connection leaves
// nothing behind.

#include <dirent.h>

namespace orvix::test {

inline int CountEntries(const char* dir) {
  int n = 0;
  if (DIR* d = opendir(dir)) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

inline int ThreadCount() { return CountEntries("/proc/self/task"); }
inline int DescriptorCount() { return CountEntries("/proc/self/fd"); }

}  // namespace orvix::test
