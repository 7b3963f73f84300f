#pragma once
// What a test's presenter noted of each picture, in order: added on the decode thread, read
// on the test's.

#include <cstddef>
#include <mutex>
#include <vector>

namespace orvix::test {

template <typename Entry>
class PresentedLog {
 public:
  void Add(const Entry& entry) {
    std::lock_guard guard(lock_);
    entries_.push_back(entry);
  }
  std::vector<Entry> All() const {
    std::lock_guard guard(lock_);
    return entries_;
  }
  // The entries from the `from`-th on.
  std::vector<Entry> Since(size_t from) const {
    std::lock_guard guard(lock_);
    if (from >= entries_.size()) return {};
    return std::vector<Entry>(entries_.begin() + static_cast<std::ptrdiff_t>(from), entries_.end());
  }
  size_t Size() const {
    std::lock_guard guard(lock_);
    return entries_.size();
  }

 private:
  mutable std::mutex lock_;
  std::vector<Entry> entries_;
};

}  // namespace orvix::test
