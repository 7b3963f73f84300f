#pragma once
// ImpairmentRelay: a TCP relay on loopback between the viewer and the recorder simulator that
// makes the link behave like a poor network: one-way delay with jitter, a bandwidth cap, small
// segments, a pause of one direction, a reset (RST) in the middle of the stream and a
// half-open link that stops forwarding without closing. Times in the plan count from the
// moment the viewer's connection is accepted.
//
// The plan applies to the first `impairedConnections` connections; later ones (a reconnect,
// the closing Connect of a test) are relayed untouched. One thread serves every connection
// with poll and a wait of at most 5 ms, so the destructor's stop is seen at once; each
// direction holds at most `window` bytes not yet delivered (reading stops above it, as a full
// TCP window would stop the sender), so memory stays bounded whatever the cap. All sockets are
// closed when a connection ends and when the relay goes. The figures are atomics, read from
// any thread.

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <list>
#include <random>
#include <thread>
#include <vector>

#include "tests/support/loopback_listener.h"

namespace orvix::test {

class ImpairmentRelay {
 public:
  using Clock = std::chrono::steady_clock;
  using ms = std::chrono::milliseconds;

  // What one direction of the link does to the bytes it carries.
  struct Direction {
    ms delay{0};
    ms jitter{0};                // each chunk's delay varies by up to this either way
    uint64_t bytesPerSecond = 0; // 0: no cap
    size_t segment = 0;          // largest send; 0: as read (1 makes 1-byte segments)
    ms pauseAt{-1};              // the direction stops forwarding at this moment...
    ms pauseFor{0};              // ...for this long (bytes wait, nothing is lost)
  };
  struct Plan {
    Direction toViewer;  // recorder -> viewer
    Direction toRecorder;
    ms resetAt{-1};     // both sides get an RST (SO_LINGER 0) at this moment
    ms halfOpenAt{-1};  // from here nothing is forwarded either way and nothing is closed
    int impairedConnections = 1;
    size_t window = 256 * 1024;
  };

  ImpairmentRelay(uint16_t upstreamPort, Plan plan) : upstreamPort_(upstreamPort), plan_(plan) {
    listener_ = ListenOnLoopback(port_);
    thread_ = std::thread([this] { Run(); });
  }
  ~ImpairmentRelay() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  ImpairmentRelay(const ImpairmentRelay&) = delete;
  ImpairmentRelay& operator=(const ImpairmentRelay&) = delete;

  uint16_t port() const { return port_; }
  int accepted() const { return accepted_; }
  int open() const { return open_; }
  bool resetDone() const { return resetDone_; }
  // Bytes delivered to the viewer, over every connection.
  uint64_t bytesToViewer() const { return bytesToViewer_; }
  // The most bytes ever waiting in one direction.
  uint64_t mostHeld() const { return mostHeld_; }

 private:
  struct Chunk {
    Clock::time_point due;
    std::vector<uint8_t> bytes;
    size_t sent = 0;
  };
  struct Pipe {
    int from = -1, to = -1;
    Direction impair;
    std::deque<Chunk> chunks;
    size_t held = 0;
    Clock::time_point lastDue{};
    Clock::time_point linkFreeAt{};  // when the capped link has sent what it was given
    bool sourceClosed = false;
  };
  struct Link {
    int viewer = -1, recorder = -1;
    Clock::time_point start;
    bool impaired = false;
    Pipe toViewer, toRecorder;
  };

  void Run() {
    std::list<Link> links;
    std::mt19937 random(20);
    while (!stop_) {
      std::vector<pollfd> fds{{listener_, POLLIN, 0}};
      for (Link& l : links) {
        fds.push_back({l.viewer, static_cast<short>(Wants(l, l.toRecorder) ? POLLIN : 0), 0});
        fds.push_back({l.recorder, static_cast<short>(Wants(l, l.toViewer) ? POLLIN : 0), 0});
      }
      ::poll(fds.data(), fds.size(), Pending(links) ? 1 : 5);
      size_t i = 1;
      for (auto it = links.begin(); it != links.end(); i += 2) {
        Link& l = *it;
        const bool alive = Serve(l, l.toRecorder, fds[i].revents, random) &&
                           Serve(l, l.toViewer, fds[i + 1].revents, random) && !Scheduled(l);
        if (alive) {
          ++it;
          continue;
        }
        ::close(l.viewer);
        ::close(l.recorder);
        --open_;
        it = links.erase(it);
      }
      // Last, so the loop above only meets links that had their place in this poll.
      if (fds[0].revents & POLLIN) Accept(links);
    }
    for (Link& l : links) {
      ::close(l.viewer);
      ::close(l.recorder);
    }
    open_ = 0;
  }

  void Accept(std::list<Link>& links) {
    const int viewer = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (viewer < 0) return;
    const int recorder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = LoopbackAddress(upstreamPort_);
    if (::connect(recorder, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(recorder);
      ::close(viewer);
      return;
    }
    ::fcntl(recorder, F_SETFL, ::fcntl(recorder, F_GETFL) | O_NONBLOCK);
    Link& l = links.emplace_back();
    l.viewer = viewer;
    l.recorder = recorder;
    l.start = Clock::now();
    l.impaired = ++accepted_ <= plan_.impairedConnections;
    l.toViewer.from = l.toRecorder.to = recorder;
    l.toViewer.to = l.toRecorder.from = viewer;
    if (l.impaired) {
      l.toViewer.impair = plan_.toViewer;
      l.toRecorder.impair = plan_.toRecorder;
    }
    if (l.impaired && (plan_.toViewer.segment > 0 || plan_.toRecorder.segment > 0)) {
      const int one = 1;
      ::setsockopt(viewer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      ::setsockopt(recorder, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ++open_;
  }

  bool HalfOpen(const Link& l) const {
    return l.impaired && plan_.halfOpenAt.count() >= 0 && Clock::now() - l.start >= plan_.halfOpenAt;
  }
  // Whether to read from the pipe's source: room in the window and the link forwarding. A
  // half-open link still reads the viewer's side, only to see it close.
  bool Wants(const Link& l, const Pipe& p) const {
    if (HalfOpen(l)) return &p == &l.toRecorder;
    return !p.sourceClosed && p.held < plan_.window;
  }
  static bool Pending(const std::list<Link>& links) {
    for (const Link& l : links)
      if (!l.toViewer.chunks.empty() || !l.toRecorder.chunks.empty()) return true;
    return false;
  }

  // The reset, when its moment has come: true when the link is gone.
  bool Scheduled(Link& l) {
    if (!l.impaired || plan_.resetAt.count() < 0 || Clock::now() - l.start < plan_.resetAt) return false;
    const linger hard{1, 0};
    ::setsockopt(l.viewer, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::setsockopt(l.recorder, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    resetDone_ = true;
    return true;
  }

  // Reads what came and sends what is due; false when the link is over.
  bool Serve(Link& l, Pipe& p, short revents, std::mt19937& random) {
    const Clock::time_point now = Clock::now();
    if (HalfOpen(l)) {
      if (&p != &l.toRecorder || !(revents & (POLLIN | POLLHUP | POLLERR))) return true;
      uint8_t sink[4096];
      const ssize_t n = ::recv(p.from, sink, sizeof sink, MSG_DONTWAIT);
      return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    }
    if (revents & (POLLIN | POLLHUP | POLLERR)) {
      uint8_t buffer[16384];
      const ssize_t n = ::recv(p.from, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
        p.sourceClosed = true;
      } else if (n > 0) {
        Clock::duration delay = p.impair.delay;
        if (p.impair.jitter.count() > 0) {
          std::uniform_int_distribution<int64_t> spread(-p.impair.jitter.count(), p.impair.jitter.count());
          delay += ms(spread(random));
        }
        // TCP keeps order: a chunk is never due before the one in front of it.
        p.lastDue = std::max(p.lastDue, now + std::max(delay, Clock::duration::zero()));
        p.chunks.push_back({p.lastDue, std::vector<uint8_t>(buffer, buffer + n)});
        p.held += static_cast<size_t>(n);
        mostHeld_ = std::max<uint64_t>(mostHeld_, p.held);
      }
    }
    const auto since = now - l.start;
    const bool paused = p.impair.pauseAt.count() >= 0 && since >= p.impair.pauseAt &&
                        since < p.impair.pauseAt + p.impair.pauseFor;
    size_t budget = 65536;  // per look, so one busy direction does not starve the others
    while (!paused && budget > 0 && !p.chunks.empty() && p.chunks.front().due <= now && p.linkFreeAt <= now) {
      Chunk& c = p.chunks.front();
      size_t n = c.bytes.size() - c.sent;
      if (p.impair.segment > 0) n = std::min(n, p.impair.segment);
      n = std::min(n, budget);
      if (p.impair.bytesPerSecond > 0) n = std::min<size_t>(n, 1460);
      const ssize_t k = ::send(p.to, c.bytes.data() + c.sent, n, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (k < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        return false;
      }
      c.sent += static_cast<size_t>(k);
      budget -= static_cast<size_t>(k);
      p.held -= static_cast<size_t>(k);
      if (&p == &l.toViewer) bytesToViewer_ += static_cast<uint64_t>(k);
      if (p.impair.bytesPerSecond > 0) {
        p.linkFreeAt = std::max(p.linkFreeAt, now) +
                       std::chrono::nanoseconds(static_cast<int64_t>(k) * 1000000000 / static_cast<int64_t>(p.impair.bytesPerSecond));
      }
      if (c.sent == c.bytes.size()) p.chunks.pop_front();
    }
    // The source closed and everything it sent is delivered: the link is over.
    return !(p.sourceClosed && p.chunks.empty());
  }

  uint16_t upstreamPort_;
  Plan plan_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::atomic<int> open_{0};
  std::atomic<bool> resetDone_{false};
  std::atomic<uint64_t> bytesToViewer_{0};
  std::atomic<uint64_t> mostHeld_{0};
  std::thread thread_;
};

}  // namespace orvix::test
