#pragma once
// A dispatcher wired to real queues, clock and parameter sets, and a sender and an event sink
// that record what the dispatcher sent and reported.

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "wire/byte_order.h"
#include "link/dispatcher.h"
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

// The dispatcher's events, kept in order (it reports them on the thread that steps it).
class RecordingEvents : public LinkEventSink {
 public:
  void Report(const LinkEvent& event) override {
    std::lock_guard guard(lock_);
    events_.push_back(event);
  }
  std::vector<LinkEvent> Events() const {
    std::lock_guard guard(lock_);
    return events_;
  }
  // The events of one kind.
  template <typename Kind>
  std::vector<Kind> Of() const {
    std::vector<Kind> found;
    for (const LinkEvent& e : Events()) {
      if (const auto* k = std::get_if<Kind>(&e)) found.push_back(*k);
    }
    return found;
  }
  // Each event as a short line: "LoginAccepted", "RecorderError 3", "DeviceKnown 8 PAL".
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const LinkEvent& e : Events()) {
      lines.push_back(std::visit(
          Overloaded{
              [](const link_event::Connected&) { return std::string("Connected"); },
              [](const link_event::LoginAccepted&) { return std::string("LoginAccepted"); },
              [](const link_event::LoginRefused& r) {
                // Appended piece by piece: one chain of temporaries trips a false overlap warning.
                std::string line = "LoginRefused";
                if (r.errorCode) {
                  line += ' ';
                  line += std::to_string(*r.errorCode);
                }
                return line;
              },
              [](const link_event::DeviceKnown& d) {
                return "DeviceKnown " + std::to_string(d.channelCount) + (d.pal ? " PAL" : " NTSC");
              },
              [](const link_event::RecordRangeKnown&) { return std::string("RecordRangeKnown"); },
              [](const link_event::SearchFound&) { return std::string("SearchFound"); },
              [](const link_event::PlayRefused&) { return std::string("PlayRefused"); },
              [](const link_event::RecorderError& r) { return "RecorderError " + std::to_string(r.code); },
              [](const link_event::TitlesKnown& t) { return "TitlesKnown " + std::to_string(t.group); },
              [](const link_event::LinkLost& l) { return "LinkLost " + l.cause; },
          },
          e));
    }
    return lines;
  }

 private:
  mutable std::mutex lock_;
  std::vector<LinkEvent> events_;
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
  StreamState state;
  RecordingSender sender;
  RecordingEvents events;
  Dispatcher dispatcher{{bytes, records, recordsReady, parameterSets, clock, state, sender, events}};

  DispatcherFixture() {
    bytes.Open();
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
