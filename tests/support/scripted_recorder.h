#pragma once
// A recorder peer for link tests: listens on loopback, accepts one client at a time, reads
// whole requests and answers each with whatever the test's responder returns. Every request
// it receives is recorded, id and body. It can stop reading, as a recorder that hangs does,
// and read again. Its thread waits in bounded polls and ends when destroyed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <utility>
#include <thread>
#include <vector>

#include "wire/byte_order.h"
#include "wire/packet_header.h"
#include "tests/support/loopback_listener.h"

namespace orvix::test {

class ScriptedRecorder {
 public:
  using Responder = std::function<std::vector<uint8_t>(uint16_t id, const std::vector<uint8_t>& body)>;

  explicit ScriptedRecorder(Responder responder) : responder_(std::move(responder)) {
    listener_ = ListenOnLoopback(port_);
    // A small receive buffer (the accepted client's inherits it), so a recorder that stops
    // reading soon stops taking the client's requests.
    const int small = 4096;
    setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    thread_ = std::thread([this] { Run(); });
  }

  ~ScriptedRecorder() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }

  uint16_t port() const { return port_; }

  std::vector<uint16_t> Received() const {
    std::lock_guard guard(lock_);
    return received_;
  }
  // Every request received, with its body, in arrival order.
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> ReceivedRequests() const {
    std::lock_guard guard(lock_);
    return requests_;
  }
  // Stops or resumes reading the client's bytes (they stay in the socket meanwhile).
  void SetReading(bool reading) { reading_ = reading; }
  int Accepted() const { return accepted_.load(); }

  // Closes the current client's connection from the recorder's side.
  void CloseClient() { closeRequested_ = true; }
  // Sends bytes to the current client unasked.
  void Push(std::vector<uint8_t> bytes) {
    std::lock_guard guard(lock_);
    outbox_.insert(outbox_.end(), bytes.begin(), bytes.end());
  }

 private:
  void Run() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      ++accepted_;
      Serve(client);
      ::close(client);
    }
  }

  void Serve(int client) {
    std::vector<uint8_t> in;
    closeRequested_ = false;
    while (!stop_ && !closeRequested_) {
      std::vector<uint8_t> out;
      {
        std::lock_guard guard(lock_);
        out.swap(outbox_);
      }
      if (!out.empty()) ::send(client, out.data(), out.size(), MSG_NOSIGNAL);
      if (!reading_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      pollfd p{client, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      uint8_t buf[4096];
      const ssize_t n = ::recv(client, buf, sizeof buf, 0);
      if (n <= 0) return;
      in.insert(in.end(), buf, buf + n);
      size_t at = 0;  // requests taken apart from the front; dropped together below
      while (in.size() - at >= kPacketHeaderSize) {
        const PacketHeader h = ReadPacketHeader(in.data() + at);
        if (in.size() - at < kPacketHeaderSize + h.bodyLength) break;
        std::vector<uint8_t> body(in.begin() + static_cast<long>(at + kPacketHeaderSize),
                                  in.begin() + static_cast<long>(at + kPacketHeaderSize + h.bodyLength));
        at += kPacketHeaderSize + h.bodyLength;
        {
          std::lock_guard guard(lock_);
          received_.push_back(h.messageId);
          requests_.emplace_back(h.messageId, body);
        }
        const auto reply = responder_(h.messageId, body);
        if (!reply.empty()) ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
      }
      in.erase(in.begin(), in.begin() + static_cast<long>(at));
    }
  }

  Responder responder_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> closeRequested_{false};
  std::atomic<bool> reading_{true};
  std::atomic<int> accepted_{0};
  mutable std::mutex lock_;
  std::vector<uint16_t> received_;
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> requests_;
  std::vector<uint8_t> outbox_;
};

}  // namespace orvix::test
