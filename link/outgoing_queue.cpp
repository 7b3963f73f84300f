#include "link/outgoing_queue.h"

namespace orvix {

bool OutgoingQueue::Append(const uint8_t* data, size_t n, Clock::time_point now) {
  if (Waiting() + n > kMaxWaiting) return false;
  if (IsEmpty()) waitingSince_ = now;
  bytes_.insert(bytes_.end(), data, data + n);
  return true;
}

OutgoingQueue::Clock::duration OutgoingQueue::StalledFor(Clock::time_point now) const {
  if (IsEmpty()) return Clock::duration::zero();
  return now - waitingSince_;
}

void OutgoingQueue::Clear() {
  // The capacity stays: the next requests reuse it without allocating.
  bytes_.clear();
  sent_ = 0;
}

}  // namespace orvix
