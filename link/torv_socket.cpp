/*
 * Runs the single non-blocking TCP connection to the recorder from the Qt event loop. ConnectTo
 * connects at once for a dotted IPv4 literal and otherwise waits for an asynchronous host lookup.
 * StartConnect then begins a non-blocking connect and waits for writability or a timeout.
 * FinishConnect reports the outcome and arms a read notifier, and OnReadable turns each read
 * wakeup into either data-ready or closed. Send may run on any thread and serialises on sendLock_;
 * Close bumps attempt_ so that a lookup still in flight is ignored.
 */
#include "link/torv_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <QHostInfo>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>

namespace orvix {

// Lookup replies, notifier signals and timers all use context_ as their Qt context, so they run on
// its thread and stop once it is destroyed.
CTorvSocket::CTorvSocket() : context_(std::make_unique<QObject>()) {}

CTorvSocket::~CTorvSocket() { Close(); }

bool CTorvSocket::IsOpen() const {
  std::lock_guard guard(sendLock_);
  return fd_ >= 0;
}

void CTorvSocket::ConnectTo(const std::string& host, uint16_t port) {
  Close();
  // The counter is read after Close has incremented it, so this value identifies only this
  // attempt.
  const uint64_t attempt = ++attempt_;
  in_addr literal{};
  if (inet_pton(AF_INET, host.c_str(), &literal) == 1) {
    StartConnect(literal.s_addr, port);
    return;
  }
  QHostInfo::lookupHost(QString::fromStdString(host), context_.get(), [this, attempt, port](const QHostInfo& info) {
    // A later ConnectTo or Close has moved attempt_ on, so this reply belongs to an abandoned
    // attempt.
    if (attempt != attempt_) return;
    for (const QHostAddress& a : info.addresses()) {
      bool ok = false;
      const uint32_t v4 = a.toIPv4Address(&ok);
      if (ok) {
        // toIPv4Address gives host byte order, hence htonl; addresses that are not IPv4 are
        // skipped, and when none remains the result is EHOSTUNREACH.
        StartConnect(htonl(v4), port);
        return;
      }
    }
    if (onConnectCompleted) onConnectCompleted(EHOSTUNREACH);
  });
}

void CTorvSocket::StartConnect(uint32_t addressNetworkOrder, uint16_t port) {
  // Non-blocking, so connect returns at once, normally with EINPROGRESS, and completion is learned
  // from writability.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    if (onConnectCompleted) onConnectCompleted(errno);
    return;
  }
  const int one = 1;
  // Disables Nagle batching so each small request leaves at once; a failure of this call is
  // ignored.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  {
    std::lock_guard guard(sendLock_);
    // Stored under the lock because Send and IsOpen read fd_ from other threads.
    fd_ = fd;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = addressNetworkOrder;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
    const int error = errno;
    // Reported from the event loop, like every other outcome of a connect.
    QTimer::singleShot(0, context_.get(), [this, error] { FinishConnect(error); });
    return;
  }
  // Writability means the pending connect has ended one way or the other. The single-shot timer
  // caps the wait at kConnectTimeout (10 s) and then reports ETIMEDOUT.
  writeNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
  QObject::connect(writeNotifier_.get(), &QSocketNotifier::activated, context_.get(), [this] { OnWritable(); });
  connectTimer_ = std::make_unique<QTimer>();
  connectTimer_->setSingleShot(true);
  QObject::connect(connectTimer_.get(), &QTimer::timeout, context_.get(), [this] { FinishConnect(ETIMEDOUT); });
  connectTimer_->start(kConnectTimeout);
}

void CTorvSocket::OnWritable() {
  int error = 0;
  socklen_t length = sizeof error;
  // SO_ERROR holds the connect's outcome; 0 means connected.
  if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  FinishConnect(error);
}

void CTorvSocket::FinishConnect(int error) {
  // Dropping both first means whichever of writability and timeout comes second can no longer
  // fire.
  writeNotifier_.reset();
  connectTimer_.reset();
  if (error == 0) {
    connected_ = true;
    readNotifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(readNotifier_.get(), &QSocketNotifier::activated, context_.get(), [this] { OnReadable(); });
  }
  if (onConnectCompleted) onConnectCompleted(error);
}

void CTorvSocket::OnReadable() {
  // Peek so that the data itself is read by the data-ready handler, one read per event,
  // while the end of the stream and a broken connection become the closed event.
  uint8_t probe;
  const ssize_t n = ::recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n > 0) {
    if (onDataReady) onDataReady();
    return;
  }
  // A wakeup with nothing to read is not a close. A result of 0 (end of stream) or any other error
  // is.
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  DropNotifiers();
  connected_ = false;
  if (onClosed) onClosed();
}

long CTorvSocket::Receive(uint8_t* buffer, size_t n) {
  if (fd_ < 0) return -1;
  // Returns -1 both on errors and when nothing is waiting (EAGAIN); callers cannot tell these
  // apart here.
  const ssize_t r = ::recv(fd_, buffer, n, MSG_DONTWAIT);
  return r;
}

bool CTorvSocket::Send(const uint8_t* data, size_t n) {
  std::lock_guard guard(sendLock_);
  if (fd_ < 0 || !connected_.load()) return false;
  // One 3-second deadline covers every partial send of this request, not each piece.
  const auto deadline = std::chrono::steady_clock::now() + kSendTimeout;
  size_t sent = 0;
  while (sent < n) {
    const ssize_t r = ::send(fd_, data + sent, n - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (r > 0) {
      sent += static_cast<size_t>(r);
      continue;
    }
    if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    // The recorder is not taking bytes: wait in short slices so a close is never held up.
    if (closing_.load() || std::chrono::steady_clock::now() >= deadline) return false;
    pollfd p{fd_, POLLOUT, 0};
    ::poll(&p, 1, 50);
  }
  return true;
}

void CTorvSocket::DropNotifiers() {
  readNotifier_.reset();
  writeNotifier_.reset();
  connectTimer_.reset();
}

void CTorvSocket::Close() {
  ++attempt_;
  DropNotifiers();
  // Raised before taking sendLock_, so a Send blocked on a stalled peer sees it within one 50 ms
  // poll and releases the lock, instead of waiting out its 3 s limit.
  closing_ = true;
  {
    std::lock_guard guard(sendLock_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    connected_ = false;
  }
  closing_ = false;
}

}  // namespace orvix
