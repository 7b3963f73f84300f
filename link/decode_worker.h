#pragma once
// The connection starts and stops the decode thread through this interface, so the link does
// not depend on how records are decoded. Start runs when the connection is established,
// after the receive thread; Stop runs in the reset, before the queues are cleared.

namespace orvix {

class DecodeWorker {
 public:
  virtual ~DecodeWorker() = default;
  virtual void Start() = 0;
  // Clears the run flag, wakes the thread, waits for it to end (its waits are bounded, so
  // this always returns) and releases the video decoder.
  virtual void Stop() = 0;
  virtual bool IsRunning() const = 0;
};

}  // namespace orvix
