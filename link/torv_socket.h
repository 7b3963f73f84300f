#pragma once
// CTorvSocket: the one TCP connection to the recorder.
//
// Readiness reaches the window thread as events (QSocketNotifier): connection completed,
// data ready and closed, each handed to the callback the connection installed. Everything
// but Send runs on the window thread. Send is called from the window, receive and decode
// threads: one mutex keeps each request whole on the wire and never interleaved with
// another, a partial send continues where it stopped, and a send that cannot finish within
// its time limit (or that meets an error) fails so the connection can be reset.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class QSocketNotifier;
class QObject;
class QTimer;

namespace orvix {

class CTorvSocket {
 public:
  // error 0: connected; otherwise the socket error (errno style).
  std::function<void(int error)> onConnectCompleted;
  std::function<void()> onDataReady;
  std::function<void()> onClosed;

  static constexpr size_t kReceiveBufferSize = 1460;
  static constexpr std::chrono::milliseconds kConnectTimeout{10000};
  static constexpr std::chrono::milliseconds kSendTimeout{3000};

  CTorvSocket();
  ~CTorvSocket();
  CTorvSocket(const CTorvSocket&) = delete;
  CTorvSocket& operator=(const CTorvSocket&) = delete;

  // Starts connecting to an IPv4 address or a host name (its first IPv4 address). The
  // outcome arrives through onConnectCompleted.
  void ConnectTo(const std::string& host, uint16_t port);

  // One read of at most `n` bytes: the count, 0 at the end of the stream, -1 on error or when
  // nothing waits.
  long Receive(uint8_t* buffer, size_t n);

  // Sends all `n` bytes or fails. Thread-safe.
  bool Send(const uint8_t* data, size_t n);

  void Close();
  bool IsConnected() const { return connected_.load(); }
  bool IsOpen() const;

 private:
  void StartConnect(uint32_t addressNetworkOrder, uint16_t port);
  void OnWritable();
  void OnReadable();
  void FinishConnect(int error);
  void DropNotifiers();

  std::unique_ptr<QObject> context_;  // owns lookups and timers; lives on the window thread
  std::unique_ptr<QSocketNotifier> readNotifier_;
  std::unique_ptr<QSocketNotifier> writeNotifier_;
  std::unique_ptr<QTimer> connectTimer_;

  mutable std::mutex sendLock_;  // guards fd_ against a close during a send
  int fd_ = -1;
  std::atomic<bool> closing_{false};
  std::atomic<bool> connected_{false};
  uint64_t attempt_ = 0;  // a host lookup that answers after a close is ignored
};

}  // namespace orvix
