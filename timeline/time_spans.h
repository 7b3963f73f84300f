#pragma once
// A set of spans of recorder time in whole seconds, each [from, to), kept sorted, apart and
// merged: two spans that touch or overlap become one.

#include <cstdint>
#include <vector>

namespace orvix {

class TimeSpans {
 public:
  struct Span {
    int64_t from = 0;
    int64_t to = 0;  // the first second after it
    bool operator==(const Span&) const = default;
  };

  void Add(int64_t from, int64_t to);
  void Remove(int64_t from, int64_t to);
  // Forgets everything outside [from, to).
  void KeepWithin(int64_t from, int64_t to);
  void Clear() { spans_.clear(); }

  bool Contains(int64_t second) const;
  // The parts of the spans inside [from, to), in order.
  std::vector<Span> Within(int64_t from, int64_t to) const;
  const std::vector<Span>& spans() const { return spans_; }
  bool empty() const { return spans_.empty(); }

 private:
  std::vector<Span> spans_;
};

}  // namespace orvix
