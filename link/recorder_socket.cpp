/*
 * Runs the recorder connection on POSIX sockets, with Qt on the window-thread side. ConnectTo
 * resolves the host (an IPv4 literal directly, a name through a Qt lookup), and StartConnect opens
 * a non-blocking socket. A write notifier or a 10 s timer then ends the connect through
 * FinishConnect and onConnectCompleted. Afterwards Send and Pump share the outgoing queue under
 * lock_, each writing it out through DrainLocked, while an eventfd wakes the receive thread's
 * poll. Shutdown flushes what the socket takes at once and shuts both directions; Close then
 * releases the descriptor.
 */
#include "link/recorder_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <QHostInfo>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>

#include "link/link_log.h"
#include "wire/byte_queue.h"

namespace orvix {
namespace {

// errno 0 stands for an orderly close (recv returned 0), which has no strerror text.
const char* ErrorText(int error) { return error == 0 ? "closed by the recorder" : std::strerror(error); }

}  // namespace

RecorderSocket::RecorderSocket()
    : context_(std::make_unique<QObject>()), readBuffer_(new uint8_t[kReadChunk]) {
  // Without the eventfd, Pump falls back to polls bounded by the timeout, and Wake and WaitForWake
  // do nothing.
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0) qCWarning(lcLink) << "no wake-up descriptor:" << std::strerror(errno);
}

RecorderSocket::~RecorderSocket() {
  // Shutdown comes before Close: flush and shut first, then release the descriptor.
  Shutdown();
  Close();
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool RecorderSocket::IsOpen() const {
  std::lock_guard guard(lock_);
  return fd_ >= 0;
}

void RecorderSocket::SetSendStallLimit(std::chrono::milliseconds limit) {
  std::lock_guard guard(lock_);
  sendStallLimit_ = limit;
}

size_t RecorderSocket::WaitingBytes() const {
  std::lock_guard guard(lock_);
  return outgoing_.Waiting();
}

void RecorderSocket::ConnectTo(const std::string& host, uint16_t port) {
  Shutdown();
  Close();
  // Each connect gets a new attempt number; a lookup that answers for an older one, or after
  // Shutdown bumped it, is dropped.
  const uint64_t attempt = ++attempt_;
  in_addr literal{};
  if (inet_pton(AF_INET, host.c_str(), &literal) == 1) {
    StartConnect(literal.s_addr, port);
    return;
  }
  QHostInfo::lookupHost(QString::fromStdString(host), context_.get(), [this, attempt, port](const QHostInfo& info) {
    if (attempt != attempt_) return;
    // Only the first IPv4 address is tried; a name with no IPv4 address fails as EHOSTUNREACH.
    for (const QHostAddress& a : info.addresses()) {
      bool ok = false;
      const uint32_t v4 = a.toIPv4Address(&ok);
      if (ok) {
        // toIPv4Address gives host order; htonl turns it into the network order StartConnect
        // expects.
        StartConnect(htonl(v4), port);
        return;
      }
    }
    qCWarning(lcLink) << "no IPv4 address for" << info.hostName() << ":" << info.errorString();
    if (onConnectCompleted) onConnectCompleted(EHOSTUNREACH);
  });
}

void RecorderSocket::StartConnect(uint32_t addressNetworkOrder, uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    const int error = errno;
    qCWarning(lcLink) << "no socket:" << std::strerror(error);
    if (onConnectCompleted) onConnectCompleted(error);
    return;
  }
  const int one = 1;
  // TCP_NODELAY sends small requests at once instead of holding them back; failing to set it is
  // only logged.
  if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0) {
    qCInfo(lcLink) << "requests may be delayed (no TCP_NODELAY):" << std::strerror(errno);
  }
  {
    // A new descriptor starts unshut and with an empty outgoing queue, so nothing left from an
    // earlier link goes out.
    std::lock_guard guard(lock_);
    fd_ = fd;
    shut_ = false;
    outgoing_.Clear();
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = addressNetworkOrder;
  // EINPROGRESS means the connect goes on in the background, and its end shows as the socket
  // turning writable.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
    const int error = errno;
    // Reported from the event loop, like every other outcome of a connect.
    QTimer::singleShot(0, context_.get(), [this, error] { FinishConnect(error); });
    return;
  }
  // The write notifier fires when the connect ends, whether it succeeded or failed; the timer caps
  // the wait at kConnectTimeout.
  writeNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
  QObject::connect(writeNotifier_.get(), &QSocketNotifier::activated, context_.get(), [this] { OnWritable(); });
  connectTimer_ = std::make_unique<QTimer>();
  connectTimer_->setSingleShot(true);
  QObject::connect(connectTimer_.get(), &QTimer::timeout, context_.get(), [this] { FinishConnect(ETIMEDOUT); });
  connectTimer_->start(kConnectTimeout);
}

void RecorderSocket::OnWritable() {
  int error = 0;
  socklen_t length = sizeof error;
  // Once the socket is writable, SO_ERROR tells success (0) from the connect's error.
  if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  FinishConnect(error);
}

void RecorderSocket::FinishConnect(int error) {
  // Dropping both watches first stops the notifier and the timer from both reporting the same
  // connect.
  DropConnectWatch();
  if (error == 0) connected_ = true;
  else qCWarning(lcLink) << "connect failed:" << (error == ETIMEDOUT ? "no answer within 10 s" : std::strerror(error));
  if (onConnectCompleted) onConnectCompleted(error);
}

void RecorderSocket::DropConnectWatch() {
  writeNotifier_.reset();
  connectTimer_.reset();
}

bool RecorderSocket::DrainLocked(int* error, bool* stalled) {
  const auto now = OutgoingQueue::Clock::now();
  const long result = outgoing_.Drain(
      [this](const uint8_t* data, size_t n) -> long {
        for (;;) {
          const ssize_t r = ::send(fd_, data, n, MSG_NOSIGNAL | MSG_DONTWAIT);
          if (r >= 0) return r;
          if (errno == EINTR) continue;
          if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
          return -errno;
        }
      },
      now);
  if (result < 0) {
    *error = static_cast<int>(-result);
    return false;
  }
  // When the socket took nothing, waitingSince_ stays put, so once the oldest byte has waited past
  // sendStallLimit_ the link counts as stalled.
  if (outgoing_.StalledFor(now) > sendStallLimit_) {
    *stalled = true;
    return false;
  }
  return true;
}

bool RecorderSocket::Send(const uint8_t* data, size_t n) {
  int error = 0;
  bool stalled = false;
  bool waiting = false;
  std::chrono::milliseconds limit{};
  {
    std::lock_guard guard(lock_);
    // Refused before the connect completes and after Shutdown.
    if (fd_ < 0 || shut_ || !connected_.load()) return false;
    limit = sendStallLimit_;
    // An Append past the queue's limit also counts as a stall: the recorder has stopped reading.
    if (!outgoing_.Append(data, n, OutgoingQueue::Clock::now())) {
      stalled = true;
    } else if (DrainLocked(&error, &stalled)) {
      waiting = !outgoing_.IsEmpty();
    }
  }
  if (stalled) {
    qCWarning(lcLink) << "the recorder has taken no request for" << limit.count() << "ms";
    return false;
  }
  if (error != 0) {
    qCWarning(lcLink) << "send failed:" << std::strerror(error);
    return false;
  }
  if (waiting) Wake();  // the receive thread writes the rest once the socket can take it
  return true;
}

RecorderSocket::PumpResult RecorderSocket::Pump(ByteQueue& bytes, std::chrono::milliseconds timeout) {
  PumpResult result;
  int fd = -1;
  bool wantWrite = false;
  {
    std::lock_guard guard(lock_);
    // A closed or shut socket reports lost at once, which sends the receive thread to WaitForWake.
    if (fd_ < 0 || shut_) {
      result.lost = true;
      return result;
    }
    fd = fd_;
    wantWrite = !outgoing_.IsEmpty();
  }
  // With the byte queue full, POLLIN is not asked for, so unread bytes stay in the socket until
  // the framer makes room.
  const uint32_t room = bytes.FreeSpace();
  pollfd watch[2] = {{fd, static_cast<short>((room > 0 ? POLLIN : 0) | (wantWrite ? POLLOUT : 0)), 0},
                     {wakeFd_, POLLIN, 0}};
  // With nothing to write, only bytes or a wake end the wait; with requests waiting, the wait
  // is bounded so a recorder that takes nothing is found out.
  const int ready = ::poll(watch, wakeFd_ >= 0 ? 2 : 1, wantWrite || wakeFd_ < 0 ? static_cast<int>(timeout.count()) : -1);
  // EINTR is treated as a wake-up with nothing ready.
  if (ready < 0 && errno != EINTR) {
    result.lost = true;
    result.error = errno;
    return result;
  }
  // Resets the eventfd counter so the next poll blocks again.
  if (watch[1].revents != 0) DrainWakeups();

  std::lock_guard guard(lock_);
  // Shutdown may have run during the poll, so shut_ is checked again under the lock.
  if (shut_) return result;  // our own end: nothing to report
  if (!outgoing_.IsEmpty()) {
    int error = 0;
    bool stalled = false;
    if (!DrainLocked(&error, &stalled)) {
      result.lost = true;
      result.error = error;
      result.sendStalled = stalled;
      return result;
    }
  }
  // POLLHUP and POLLERR also lead to recv, which then returns 0 for a close or fails with the
  // error.
  if ((watch[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0 || room == 0) return result;
  // At most kReadChunk, and never more than the byte queue has room for.
  const size_t want = room < kReadChunk ? room : kReadChunk;
  const ssize_t n = ::recv(fd, readBuffer_.get(), want, MSG_DONTWAIT);
  if (n > 0) {
    bytes.Append(readBuffer_.get(), n);
    result.received = static_cast<uint32_t>(n);
  } else if (n == 0) {
    result.lost = true;
  } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
    result.lost = true;
    result.error = errno;
  }
  return result;
}

void RecorderSocket::WaitForWake(std::chrono::milliseconds timeout) {
  if (wakeFd_ < 0) return;
  pollfd watch{wakeFd_, POLLIN, 0};
  if (::poll(&watch, 1, static_cast<int>(timeout.count())) > 0) DrainWakeups();
}

void RecorderSocket::Wake() {
  if (wakeFd_ < 0) return;
  const uint64_t one = 1;
  // A full counter (never reached) or an interrupted write still leaves the waiter woken.
  (void)!::write(wakeFd_, &one, sizeof one);
}

void RecorderSocket::DrainWakeups() {
  uint64_t count = 0;
  (void)!::read(wakeFd_, &count, sizeof count);
}

void RecorderSocket::Shutdown() {
  ++attempt_;
  // A connect still under way loses its notifier and timer, so neither of them reports it.
  DropConnectWatch();
  {
    std::lock_guard guard(lock_);
    if (fd_ >= 0 && !shut_) {
      // Only a connected socket gets a last flush; its result is ignored, since the link ends
      // either way.
      if (connected_.load() && !outgoing_.IsEmpty()) {
        int error = 0;
        bool stalled = false;
        DrainLocked(&error, &stalled);  // the last requests (the stop) if the socket takes them
      }
      ::shutdown(fd_, SHUT_RDWR);
    }
    // shut_ is set even without a descriptor, so Send and Pump refuse until StartConnect clears
    // it.
    shut_ = true;
    outgoing_.Clear();
    connected_ = false;
  }
  // Ends the receive thread's poll so it sees shut_.
  Wake();
}

void RecorderSocket::Close() {
  std::lock_guard guard(lock_);
  if (fd_ >= 0) ::close(fd_);
  // With fd_ at -1, later Send, Pump and IsOpen calls see no socket.
  fd_ = -1;
  connected_ = false;
}

// The cause of a lost link in words, for the log.
const char* LinkLossText(const RecorderSocket::PumpResult& r) {
  // Checked first: a stall carries error 0, which ErrorText would read as an orderly close.
  return r.sendStalled ? "the recorder stopped taking requests" : ErrorText(r.error);
}

}  // namespace orvix
