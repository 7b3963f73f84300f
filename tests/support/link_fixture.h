#pragma once
// A dispatcher wired to real queues, clock and parameter sets, a headless view, and a
// sender and events that record what the dispatcher asked for.

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "wire/byte_order.h"
#include "link/dispatcher.h"
#include "tools/headless/headless_view.h"
#include "wire/packet_header.h"

namespace orvix::test {

class RecordingSender : public RequestSender {
 public:
  bool Send(const Request& r) override {
    std::lock_guard guard(lock_);
    sent_.emplace_back(r.data(), r.data() + r.size);
    return true;
  }
  std::vector<std::vector<uint8_t>> Sent() const {
    std::lock_guard guard(lock_);
    return sent_;
  }
  std::vector<uint16_t> SentIds() const {
    std::vector<uint16_t> ids;
    for (const auto& r : Sent()) ids.push_back(ReadU16LE(r.data() + 4));
    return ids;
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::vector<uint8_t>> sent_;
};

class RecordingEvents : public DispatcherEvents {
 public:
  void StartKeepAlive() override { ++keepAliveStarts; }
  void StopProgressIndicator() override { ++progressStops; }
  void FramingLost() override { ++framingLost; }
  void LoginRefused(const std::string& messageBoxText) override {
    std::lock_guard guard(lock_);
    loginRefusals_.push_back(messageBoxText);
  }
  void RecorderError() override { ++recorderErrors; }
  // The box text of each login refusal ("" for one without a box).
  std::vector<std::string> LoginRefusals() const {
    std::lock_guard guard(lock_);
    return loginRefusals_;
  }
  std::atomic<int> keepAliveStarts{0}, progressStops{0}, framingLost{0}, recorderErrors{0};

 private:
  mutable std::mutex lock_;
  std::vector<std::string> loginRefusals_;
};

// A message as the recorder sends it: header, then body.
inline std::vector<uint8_t> Message(uint16_t id, const std::vector<uint8_t>& body, uint32_t declaredLength) {
  std::vector<uint8_t> m(kPacketHeaderSize + body.size());
  WritePacketHeader(MakeHeader(id, declaredLength), m.data());
  std::copy(body.begin(), body.end(), m.begin() + kPacketHeaderSize);
  return m;
}
inline std::vector<uint8_t> Message(uint16_t id, const std::vector<uint8_t>& body) {
  return Message(id, body, static_cast<uint32_t>(body.size()));
}

struct DispatcherFixture {
  ByteQueue bytes;
  RecordQueue records;
  AutoResetEvent recordsReady;
  ParameterSets parameterSets;
  RecorderClock clock;
  ViewState state;
  HeadlessView view;
  RecordingSender sender;
  RecordingEvents events;
  Dispatcher dispatcher{{bytes, records, recordsReady, parameterSets, clock, state, view, sender, events}};

  DispatcherFixture() {
    bytes.Open();
    state.Initialise();
    parameterSets.BeginConnection();
    dispatcher.BeginConnection();
  }

  void Feed(const std::vector<uint8_t>& data) { bytes.Append(data.data(), static_cast<long>(data.size())); }

  // Steps until no progress, as the receive thread does between its sleeps.
  void Drain() {
    for (int idle = 0; idle < 3;) idle = dispatcher.Step() ? 0 : idle + 1;
  }
};

}  // namespace orvix::test
