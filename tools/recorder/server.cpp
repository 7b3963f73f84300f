/*
 * Owns the listening socket, the recorder clock, the recording and the motion-event script that
 * all sessions share, plus the list of client runners. Listen must succeed before Run. Run polls
 * the wake pipe and the listening socket, accepts clients and reaps finished runners until the
 * stop flag is set. Each accepted client gets a Session, which is handed to a SessionRunner
 * together with the read end of the wake pipe and the stop flag.
 */
#include "tools/recorder/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "wire/byte_order.h"
#include "wire/error_codes.h"
#include "wire/message_ids.h"
#include "wire/packet_header.h"
#include "tools/recorder/recorder_time.h"
#include "tools/recorder/session.h"
#include "tools/recorder/session_runner.h"

namespace orvix::recorder {
namespace {

// The loop wakes at least this often, to join the threads of clients that left.
constexpr int kMaxPollMs = 200;

// Formats the peer as IPv4 address and port for the log, or "?" when the peer cannot be read.
std::string PeerName(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return "?";
  char text[INET_ADDRSTRLEN] = "?";
  ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(a.sin_port));
}

}  // namespace

// recording_ is built from clock_ and events_ from recording_, which works because the header
// declares the members in that order. For example, 1.5 recording days gives 129600 seconds.
Server::Server(const RecorderOptions& options, RequestLog& log)
    : options_(options),
      log_(log),
      clock_(options.clockStart, options.clockDriftPpm),
      recording_(clock_.Now(), static_cast<int64_t>(options.recordingDays * 86400.0),
                 options.rangeRefreshSeconds),
      events_(MotionEventScript::ForRecording(recording_, options.channels)) {}

// Clients are stopped before the pipe is closed, because each runner was given the pipe's read
// end.
Server::~Server() {
  StopClients();
  if (listenFd_ >= 0) ::close(listenFd_);
  for (int fd : wakePipe_) {
    if (fd >= 0) ::close(fd);
  }
}

bool Server::Listen() {
  // The pipe is non-blocking so Stop's write can never block a signal handler; a full pipe already
  // holds a wake-up.
  if (::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    error_ = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listenFd_ < 0) {
    error_ = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  const int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(options_.port);
  if (::inet_pton(AF_INET, options_.bindAddress.c_str(), &a.sin_addr) != 1) {
    error_ = "bad bind address: " + options_.bindAddress;
    return false;
  }
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 8) != 0) {
    error_ = "cannot listen on port " + std::to_string(options_.port) + ": " + std::strerror(errno);
    return false;
  }
  // Reads back the bound port, which differs from options_.port when that was 0 and the system
  // chose one.
  socklen_t len = sizeof a;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  return true;
}

void Server::Stop() {
  // Only an atomic store and write(2) happen here, so this can run in a signal handler. The
  // write's result is ignored because a full pipe already wakes everyone.
  stop_.store(true, std::memory_order_relaxed);
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(wakePipe_[1], &byte, 1);
}

void Server::StopClients() {
  if (clients_.empty()) return;
  stop_.store(true, std::memory_order_relaxed);
  const char byte = 1;
  // EAGAIN means the pipe is already full of wake-ups, so it is not logged as a failure.
  if (::write(wakePipe_[1], &byte, 1) < 0 && errno != EAGAIN) {
    log_.Event("wake_failed", {{"error", std::strerror(errno), true}});
  }
  clients_.clear();
}

void Server::ReapFinished() {
  std::erase_if(clients_, [](const std::unique_ptr<SessionRunner>& c) { return c->finished(); });
}

size_t Server::ClientsStaying() const {
  return static_cast<size_t>(std::count_if(clients_.begin(), clients_.end(),
                                           [](const std::unique_ptr<SessionRunner>& c) { return !c->Leaving(); }));
}

void Server::AcceptClient() {
  const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) {
    // A client that gave up between the wake-up and the accept leaves nothing to take.
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED) {
      log_.Event("accept_failed", {{"error", std::strerror(errno), true}});
    }
    return;
  }
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // Reaping before counting keeps finished clients from taking places.
  ReapFinished();
  // A client that hung up has left, even if its thread has not noticed yet: one that hangs up
  // and connects again at once is served, not refused as one too many.
  if (ClientsStaying() >= options_.maxClients) {
    log_.Event("client_refused", {{"peer", PeerName(fd), true}});
    // The message is the header plus a 4-byte body: the error code as 16-bit little-endian, then
    // zeros.
    uint8_t message[kPacketHeaderSize + 4] = {};
    WritePacketHeader(MakeHeader(RSP_ERROR, 4), message);
    WriteU16LE(message + kPacketHeaderSize, kErrConnectionFull);
    // The refusal is sent without waiting; a client whose socket cannot take it at once is closed
    // all the same.
    if (::send(fd, message, sizeof message, MSG_NOSIGNAL | MSG_DONTWAIT) != static_cast<ssize_t>(sizeof message)) {
      log_.Event("refusal_not_sent", {{"error", std::strerror(errno), true}});
    }
    ::close(fd);
    return;
  }
  log_.Event("client_connected", {{"peer", PeerName(fd), true}});
  ++connectionsServed_;
  auto session = std::make_unique<Session>(fd, options_, clock_, recording_, log_, stop_, connectionsServed_, &events_);
  // A session whose encoder fails to open is dropped without a runner, and its place stays free.
  if (!session->Start()) {
    log_.Event("client_closed", {});
    return;
  }
  clients_.push_back(std::make_unique<SessionRunner>(std::move(session), log_, wakePipe_[0], stop_));
}

int Server::Run() {
  while (!stop_.load(std::memory_order_relaxed)) {
    pollfd fds[2] = {{wakePipe_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
    const int r = ::poll(fds, 2, kMaxPollMs);
    if (r < 0 && errno != EINTR) {
      log_.Event("poll_failed", {{"error", std::strerror(errno), true}});
      break;
    }
    // Checked again after poll, so a Stop during the wait ends the loop without accepting one more
    // client.
    if (stop_.load(std::memory_order_relaxed)) break;
    if (r > 0 && (fds[1].revents & POLLIN)) AcceptClient();
    ReapFinished();
  }
  StopClients();
  return 0;
}

}  // namespace orvix::recorder
