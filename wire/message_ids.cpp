/*
 * Turns a message id into the name of its MessageId enumerator, returned as a string literal that
 * lives for the whole program and must not be freed. The switch is over a plain uint16_t, so any
 * value can come in, and ids the enum lacks reach the final return.
 */
#include "wire/message_ids.h"

namespace orvix {

const char* MessageName(uint16_t id) {
  switch (id) {
    case ACK: return "ACK";
    case NAK: return "NAK";
    case REQ_LOGIN: return "REQ_LOGIN";
    case REQ_DEVICE_INFO: return "REQ_DEVICE_INFO";
    case REQ_LIVE_START: return "REQ_LIVE_START";
    case REQ_LIVE_STOP: return "REQ_LIVE_STOP";
    case REQ_PLAY_START: return "REQ_PLAY_START";
    case REQ_PLAY_STOP: return "REQ_PLAY_STOP";
    case REQ_KEEP_ALIVE: return "REQ_KEEP_ALIVE";
    case REQ_SEARCH_TIME: return "REQ_SEARCH_TIME";
    case REQ_PLAY_CHANNEL: return "REQ_PLAY_CHANNEL";
    case REQ_TIME_INFO: return "REQ_TIME_INFO";
    case REQ_DEBUG_MODE: return "REQ_DEBUG_MODE";
    case RSP_DEVICE_INFO: return "RSP_DEVICE_INFO";
    case RSP_LIVE_MEDIA: return "RSP_LIVE_MEDIA";
    case RSP_PLAY_MEDIA: return "RSP_PLAY_MEDIA";
    case RSP_LIVE_INFO: return "RSP_LIVE_INFO";
    case RSP_PLAY_INFO: return "RSP_PLAY_INFO";
    case RSP_RECORD_RANGE: return "RSP_RECORD_RANGE";
    case RSP_SEARCH_RESULT: return "RSP_SEARCH_RESULT";
    case RSP_ERROR: return "RSP_ERROR";
    case RSP_TIME_INFO: return "RSP_TIME_INFO";
  }
  // Never null, so callers can print the result directly.
  return "UNKNOWN";
}

}  // namespace orvix
