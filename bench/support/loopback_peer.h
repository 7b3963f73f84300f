#pragma once
// A recorder stand-in for the benchmarks that need the recorder to do one thing the simulator
// does not (replay prepared bytes at a chosen pace, stop reading): it listens on a loopback
// port the system picks and, on its own thread, accepts one connection after another and runs
// the benchmark's script on each. Every wait is a bounded poll that looks at the stop flag, so
// the object always goes within a few milliseconds; a script should look at `stop` as well.
//
// The helpers below speak just enough of the protocol to take the viewer through its login to
// live video, the way the recorder answers it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "wire/byte_order.h"
#include "wire/message_ids.h"
#include "wire/packet_header.h"
#include "wire/response_bodies.h"

namespace orvix::bench {

// One whole message (header and body) appended to `out`.
inline void AppendMessage(std::vector<uint8_t>& out, uint16_t id, const uint8_t* body, size_t length) {
  const size_t at = out.size();
  out.resize(at + kPacketHeaderSize + length);
  WritePacketHeader(MakeHeader(id, static_cast<uint32_t>(length)), out.data() + at);
  if (length > 0) std::memcpy(out.data() + at + kPacketHeaderSize, body, length);
}

// What the recorder sends for a login, the time-info request and the device-info request that
// follow it: after these the viewer has its keep-alive running, its clock set and its frame
// period taken from the video standard, and it asks for live video.
inline std::vector<uint8_t> LoginAnswers(bool pal, uint32_t channels = 16) {
  std::vector<uint8_t> out;
  uint8_t ack[4] = {};
  WriteU16LE(ack, REQ_LOGIN);
  AppendMessage(out, ACK, ack, sizeof ack);
  uint8_t time[kTimeInfoBodySize];
  WriteTimeInfo(TimeInfo{}, time);
  AppendMessage(out, RSP_TIME_INFO, time, sizeof time);
  DeviceInfo info;
  info.channelCount = channels;
  info.videoStandard = pal ? 1 : 0;
  uint8_t device[kDeviceInfoBodySize];
  WriteDeviceInfo(info, device);
  AppendMessage(out, RSP_DEVICE_INFO, device, sizeof device);
  return out;
}

// Writes all `n` bytes, waiting for room in bounded polls. False when the viewer closed, the
// link broke or `stop` was set.
inline bool WriteAll(int fd, const uint8_t* data, size_t n, const std::atomic<bool>& stop) {
  while (n > 0) {
    if (stop.load(std::memory_order_relaxed)) return false;
    const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (w > 0) {
      data += w;
      n -= static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    pollfd p{fd, POLLOUT, 0};
    ::poll(&p, 1, 20);
    if (p.revents & (POLLERR | POLLHUP)) return false;
  }
  return true;
}

// Reads one whole request and gives its message id. False when the viewer closed first, the
// link broke or `stop` was set.
inline bool ReadRequest(int fd, const std::atomic<bool>& stop, uint16_t& id) {
  std::vector<uint8_t> in;
  while (!stop.load(std::memory_order_relaxed)) {
    if (in.size() >= kPacketHeaderSize) {
      const PacketHeader h = ReadPacketHeader(in.data());
      if (in.size() >= kPacketHeaderSize + h.bodyLength) {
        id = h.messageId;
        return true;
      }
    }
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    uint8_t buffer[512];
    // Never more than the one request: what follows it stays unread in the socket.
    size_t want = kPacketHeaderSize - std::min(in.size(), kPacketHeaderSize);
    if (want == 0) want = kPacketHeaderSize + ReadPacketHeader(in.data()).bodyLength - in.size();
    const ssize_t r = ::recv(fd, buffer, std::min(want, sizeof buffer), 0);
    if (r <= 0) return false;
    in.insert(in.end(), buffer, buffer + r);
  }
  return false;
}

// Waits until the viewer closes its end (or `stop`), reading and dropping what it sends when
// `read` is true, leaving it unread otherwise. A viewer that closes while requests it sent are
// still unread here cannot deliver its close behind them: a peer that never reads must be told
// by its owner when to give up (`release`).
inline void WaitForClose(int fd, const std::atomic<bool>& stop, bool read,
                         const std::atomic<bool>* release = nullptr) {
  while (!stop.load(std::memory_order_relaxed) && !(release && release->load())) {
    pollfd p{fd, static_cast<short>(read ? POLLIN : POLLRDHUP), 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    if (p.revents & (POLLHUP | POLLERR | POLLRDHUP)) return;
    uint8_t buffer[4096];
    if (read && ::recv(fd, buffer, sizeof buffer, 0) <= 0) return;
  }
}

class LoopbackPeer {
 public:
  using Script = std::function<void(int fd, const std::atomic<bool>& stop)>;

  // `receiveBuffer` > 0 sets the accepted sockets' receive buffer (bytes; the system doubles
  // it and keeps a floor), so a peer that stops reading fills up soon.
  explicit LoopbackPeer(Script script, int receiveBuffer = 0) : script_(std::move(script)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return;
    const int one = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Set before listen so the window the peer offers is that small from the first byte.
    if (receiveBuffer > 0) setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 4) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
      ::close(listener_);
      listener_ = -1;
      return;
    }
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~LoopbackPeer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  bool listening() const { return listener_ >= 0; }
  uint16_t port() const { return port_; }
  int accepted() const { return accepted_.load(); }

 private:
  void Run() {
    while (!stop_.load()) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      // As the recorder does: every record goes out when it is written, not held back to be
      // merged with the next one.
      const int one = 1;
      ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      ++accepted_;
      script_(client, stop_);
      ::close(client);
    }
  }

  Script script_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::thread thread_;
};

}  // namespace orvix::bench
