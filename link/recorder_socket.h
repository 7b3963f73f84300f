#pragma once
// RecorderSocket: the one TCP connection to the recorder.
//
// Its life has three owners, one after the other:
// - the window thread connects: a host lookup, a non-blocking connect and a 10 s limit, whose
//   outcome arrives as a queued call through onConnectCompleted;
// - once connected, the receive thread reads it (Pump: bytes straight into the byte queue)
//   and writes what the outgoing queue still holds when the socket can take it;
// - the window thread ends it: Shutdown stops all traffic at once (the recorder sees the
//   close), Close releases the descriptor only after the receive thread has ended, so no
//   thread ever polls a descriptor number the system may have handed to someone else.
//
// Send may be called from any thread and never waits: the request goes whole into the
// outgoing queue, which is written as far as the socket takes it right away, and the receive
// thread is woken to write the rest when the socket is writable. A recorder that takes no byte
// for the stall limit makes the send fail, so the connection can be reset.
//
// One lock guards the descriptor's state and the outgoing queue; the wake-up descriptor lives
// as long as the object.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "link/outgoing_queue.h"

class QSocketNotifier;
class QObject;
class QTimer;

namespace orvix {

class ByteQueue;

class RecorderSocket {
 public:
  // error 0: connected; otherwise the socket error (errno style). Window thread.
  std::function<void(int error)> onConnectCompleted;

  static constexpr std::chrono::milliseconds kConnectTimeout{10000};
  static constexpr std::chrono::milliseconds kSendStallLimit{10000};
  // The most one read takes from the socket.
  static constexpr size_t kReadChunk = 65536;

  RecorderSocket();
  ~RecorderSocket();
  RecorderSocket(const RecorderSocket&) = delete;
  RecorderSocket& operator=(const RecorderSocket&) = delete;

  // Window thread. Starts connecting to an IPv4 address or a host name (its first IPv4
  // address). The outcome arrives through onConnectCompleted.
  void ConnectTo(const std::string& host, uint16_t port);
  // Window thread. Ends the traffic: whatever the outgoing queue holds goes out if the socket
  // takes it at once, then both directions are shut. A connect still under way is abandoned.
  void Shutdown();
  // Window thread, once no thread uses the socket any more: releases the descriptor.
  void Close();

  // Any thread: queues one whole request and writes as much as the socket takes now. False
  // when there is no connection, it broke, or the recorder has taken nothing for the stall
  // limit; the cause is logged.
  bool Send(const uint8_t* data, size_t n);

  // What one pump of the receive thread found.
  struct PumpResult {
    uint32_t received = 0;       // bytes appended to the byte queue
    bool lost = false;           // the recorder closed, the link broke, or sends stalled
    int error = 0;               // errno of a broken link (0 for an orderly close)
    bool sendStalled = false;
  };
  // Receive thread: waits for bytes to read, room to write the outgoing queue, or a Wake (at
  // most `timeout` while requests wait to be written); then reads what fits in `bytes` and
  // writes what the socket takes.
  PumpResult Pump(ByteQueue& bytes, std::chrono::milliseconds timeout);
  // Receive thread, after the link was lost: waits for a Wake (or the timeout) only.
  void WaitForWake(std::chrono::milliseconds timeout);
  // Any thread: ends the receive thread's wait in Pump or WaitForWake.
  void Wake();

  bool IsConnected() const { return connected_.load(); }
  bool IsOpen() const;
  // Request bytes still waiting for the socket to take them.
  size_t WaitingBytes() const;
  void SetSendStallLimit(std::chrono::milliseconds limit);

 private:
  void StartConnect(uint32_t addressNetworkOrder, uint16_t port);
  void OnWritable();
  void FinishConnect(int error);
  void DropConnectWatch();
  // Writes the outgoing queue as far as the socket takes it; expects lock_ held. False when
  // the link broke (errno in *error) or the stall limit has passed.
  bool DrainLocked(int* error, bool* stalled);
  void DrainWakeups();

  std::unique_ptr<QObject> context_;  // owns lookups and timers; lives on the window thread
  std::unique_ptr<QSocketNotifier> writeNotifier_;
  std::unique_ptr<QTimer> connectTimer_;

  mutable std::mutex lock_;  // fd_, the outgoing queue
  int fd_ = -1;
  bool shut_ = false;  // Shutdown ran: errors from here on are our own doing
  OutgoingQueue outgoing_;
  std::unique_ptr<uint8_t[]> readBuffer_;  // receive thread only
  int wakeFd_ = -1;
  std::atomic<bool> connected_{false};
  std::chrono::milliseconds sendStallLimit_{kSendStallLimit};  // guarded by lock_
  uint64_t attempt_ = 0;  // a host lookup that answers after a close is ignored
};

// Why a pump found the link lost, in words for the log.
const char* LinkLossText(const RecorderSocket::PumpResult& result);

}  // namespace orvix
