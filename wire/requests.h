#pragma once
// Every request the client sends, built whole and byte for byte. A request is at most 120
// bytes, so it lives in a fixed buffer and building one never allocates.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "wire/message_ids.h"
#include "wire/response_bodies.h"

namespace orvix {

inline constexpr size_t kMaxRequestSize = 120;

// Login texts are NUL-terminated inside 40-byte fields, so at most 39 bytes of text fit.
inline constexpr size_t kLoginTextField = 40;
inline constexpr size_t kLoginTextMax = kLoginTextField - 1;

struct Request {
  std::array<uint8_t, kMaxRequestSize> bytes{};
  size_t size = 0;

  const uint8_t* data() const { return bytes.data(); }
};

// REQ_LOGIN. `id` and `password` are 8-bit text. A text longer than 39 bytes is cut at 39
// bytes so the field keeps its terminating NUL; text after an embedded NUL is not sent.
Request BuildLoginRequest(std::string_view id, std::string_view password);

// Header-only requests: REQ_DEVICE_INFO, REQ_LIVE_STOP, REQ_PLAY_STOP, REQ_KEEP_ALIVE,
// REQ_TIME_INFO.
Request BuildEmptyRequest(MessageId id);

// REQ_LIVE_START for channel group 0..3 (the group mask word).
Request BuildLiveStartRequest(int group);

// REQ_PLAY_START from the last search result, for channel group 0..3.
Request BuildPlayStartRequest(const SearchResult& found, int group);

// REQ_SEARCH_TIME for a recorder date and time already packed.
Request BuildSearchTimeRequest(uint32_t packedDate, uint32_t packedTime);

// REQ_PLAY_CHANNEL for channel group 0..3 (the group bit).
Request BuildPlayChannelRequest(int group);

// REQ_DEBUG_MODE: 1 switches the recorder's debug mode on, 2 off.
Request BuildDebugModeRequest(bool on);

// The client's ACK with body 198: the go-ahead during playback.
Request BuildGoAheadAck();

// Reading requests, for the recorder side. Each reader takes a body and its length and
// fails when the length is not the one the request is built with.

// The body length a request of `id` carries; -1 for an id the client never sends.
int RequestBodySize(uint16_t id);

struct LoginFields {
  std::string id;        // up to the first NUL of its 40-byte field
  std::string password;  // likewise
};
bool ParseLoginRequest(const uint8_t* body, size_t length, LoginFields& out);

// Group 0..3 of a mask word or group bit; -1 when it names no single valid group.
bool ParseLiveStartRequest(const uint8_t* body, size_t length, int& group);
bool ParsePlayChannelRequest(const uint8_t* body, size_t length, int& group);

struct PlayStartFields {
  SearchResult found;
  int group = -1;
};
bool ParsePlayStartRequest(const uint8_t* body, size_t length, PlayStartFields& out);

bool ParseSearchTimeRequest(const uint8_t* body, size_t length, uint32_t& packedDate,
                            uint32_t& packedTime);

// The mode word: 1 on, 2 off (other values are passed on as they are).
bool ParseDebugModeRequest(const uint8_t* body, size_t length, uint32_t& mode);

// The acknowledged id of an ACK the client sends (198 for the go-ahead).
bool ParseAckRequest(const uint8_t* body, size_t length, uint16_t& ackedId);

}  // namespace orvix
