#pragma once
// A recorder peer for link tests: listens on loopback, accepts one client at a time, reads
// whole requests and answers each with whatever the test's responder returns. Every request
// id it receives is recorded. Its thread waits in bounded polls and ends when destroyed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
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
      pollfd p{client, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      uint8_t buf[4096];
      const ssize_t n = ::recv(client, buf, sizeof buf, 0);
      if (n <= 0) return;
      in.insert(in.end(), buf, buf + n);
      while (in.size() >= kPacketHeaderSize) {
        const PacketHeader h = ReadPacketHeader(in.data());
        if (in.size() < kPacketHeaderSize + h.bodyLength) break;
        std::vector<uint8_t> body(in.begin() + kPacketHeaderSize, in.begin() + kPacketHeaderSize + h.bodyLength);
        in.erase(in.begin(), in.begin() + kPacketHeaderSize + h.bodyLength);
        {
          std::lock_guard guard(lock_);
          received_.push_back(h.messageId);
        }
        const auto reply = responder_(h.messageId, body);
        if (!reply.empty()) ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
      }
    }
  }

  Responder responder_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> closeRequested_{false};
  std::atomic<int> accepted_{0};
  mutable std::mutex lock_;
  std::vector<uint16_t> received_;
  std::vector<uint8_t> outbox_;
};

}  // namespace orvix::test
