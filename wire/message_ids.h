#pragma once
// Message ids of the recorder protocol, both directions.

#include <cstdint>

namespace orvix {

enum MessageId : uint16_t {
  ACK = 6,
  NAK = 21,
  REQ_LOGIN = 129,
  REQ_DEVICE_INFO = 131,
  REQ_LIVE_START = 132,
  REQ_LIVE_STOP = 133,
  REQ_PLAY_START = 134,
  REQ_PLAY_STOP = 135,
  REQ_KEEP_ALIVE = 136,
  REQ_SEARCH_TIME = 137,
  REQ_PLAY_CHANNEL = 144,
  REQ_TIME_INFO = 145,
  REQ_DEBUG_MODE = 146,
  RSP_DEVICE_INFO = 193,
  RSP_LIVE_MEDIA = 195,
  RSP_PLAY_MEDIA = 196,
  RSP_LIVE_INFO = 197,
  RSP_PLAY_INFO = 198,
  RSP_RECORD_RANGE = 199,
  RSP_SEARCH_RESULT = 201,
  RSP_ERROR = 202,
  RSP_TIME_INFO = 203,
};

// The body of the client's go-ahead ACK during playback: the id of RSP_PLAY_INFO.
inline constexpr uint16_t kGoAheadAckedId = RSP_PLAY_INFO;

// Name of a message id for logs and probes ("REQ_LOGIN"); "UNKNOWN" for any other id.
const char* MessageName(uint16_t id);

}  // namespace orvix
