#pragma once
// What the link learns from the recorder and from its socket, as typed events. The dispatcher
// raises its events on the receive thread and the connection its own on the window thread; the
// session carries every one of them to the window thread, where the recorder control acts on
// them. None of them names a control, a text or a box: what the operator sees is the views'
// business.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "wire/response_bodies.h"
#include "wire/stream_info_record.h"

namespace orvix {

namespace link_event {

// The socket connected: the receive and decode threads run and the login is on its way.
struct Connected {};
// The recorder accepted the login (the ACK of REQ_LOGIN); REQ_TIME_INFO has been sent.
struct LoginAccepted {};
// The recorder refused the login: with an error code (RSP_ERROR before the login was
// accepted) or without one (a NAK of REQ_LOGIN).
struct LoginRefused {
  std::optional<uint16_t> errorCode;
};
// RSP_DEVICE_INFO: the channel count as the recorder sent it (4, 8 or 16 are meant; any other
// value is passed on as it came) and the video standard. The login chain is through: the live
// group has been asked for.
struct DeviceKnown {
  uint32_t channelCount = 0;
  bool pal = false;
};
struct RecordRangeKnown {
  RecordRange range;  // recorder time
};
struct SearchFound {
  SearchResult found;  // recorder time
  // The records queued before the answer: every picture of what was played before the
  // search. Those of what is played from the answer come after them.
  uint64_t recordsBefore = 0;
};
// A NAK of REQ_PLAY_START: the recorder will not play what it found.
struct PlayRefused {};
// RSP_ERROR on a logged-in link.
struct RecorderError {
  uint16_t code = 0;
};
// The titles of a channel group's four cameras, from its stream-info record.
struct TitlesKnown {
  uint32_t group = 0;
  CameraTitles titles{};
};
// The link is gone: the recorder closed it, it broke, a connect failed, a request could not
// be sent, or the stream could not be framed any more. `cause` in words for the log.
struct LinkLost {
  std::string cause;
};

}  // namespace link_event

using LinkEvent = std::variant<link_event::Connected, link_event::LoginAccepted, link_event::LoginRefused,
                               link_event::DeviceKnown, link_event::RecordRangeKnown, link_event::SearchFound,
                               link_event::PlayRefused, link_event::RecorderError, link_event::TitlesKnown,
                               link_event::LinkLost>;

// Where the dispatcher reports its events (on the receive thread).
class LinkEventSink {
 public:
  virtual ~LinkEventSink() = default;
  virtual void Report(const LinkEvent& event) = 0;
};

}  // namespace orvix

namespace orvix {

// Visits an event with one lambda per kind: std::visit(Overloaded{[](const A&) {}, ...}, e).
template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace orvix
