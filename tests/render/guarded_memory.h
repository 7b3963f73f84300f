#pragma once
// A block of bytes that ends exactly at an inaccessible page, so a read or write of even one
// byte past its end stops the test with a fault (and under AddressSanitizer with a report).

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace orvix::test {

class GuardedMemory {
 public:
  explicit GuardedMemory(size_t bytes) : bytes_(bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    mappedBytes_ = ((bytes + page - 1) / page + 1) * page;
    void* m = mmap(nullptr, mappedBytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                   -1, 0);
    mapping_ = m == MAP_FAILED ? nullptr : static_cast<uint8_t*>(m);
    if (mapping_ != nullptr) mprotect(mapping_ + mappedBytes_ - page, page, PROT_NONE);
    data_ = mapping_ == nullptr ? nullptr : mapping_ + mappedBytes_ - page - bytes;
  }
  ~GuardedMemory() {
    if (mapping_ != nullptr) munmap(mapping_, mappedBytes_);
  }
  GuardedMemory(const GuardedMemory&) = delete;
  GuardedMemory& operator=(const GuardedMemory&) = delete;

  uint8_t* data() { return data_; }
  size_t size() const { return bytes_; }

 private:
  size_t bytes_;
  size_t mappedBytes_ = 0;
  uint8_t* mapping_ = nullptr;
  uint8_t* data_ = nullptr;
};

}  // namespace orvix::test
