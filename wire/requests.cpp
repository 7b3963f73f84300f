/*
 * Builds each request the client sends into a fixed Request buffer and, for the recorder side,
 * reads those bodies back. Every builder goes through StartRequest, which zeroes all 120 bytes,
 * sets the size to header plus body, writes the header and returns a pointer to the body. The
 * builder then writes only its non-zero fields, so reserved bytes and the tails of login texts
 * stay zero. Each parser checks the length against the same size constant its builder uses and
 * reads at the same offsets. Channel groups 0..3 map to a mask word or a group bit and back
 * through the channel-group helpers.
 */
#include "wire/requests.h"

#include <algorithm>
#include <cstring>

#include "wire/byte_order.h"
#include "wire/channel_group.h"
#include "wire/packet_header.h"

namespace orvix {
namespace {

namespace login_offset {
constexpr size_t kId = 0;
constexpr size_t kPassword = 40;
constexpr size_t kOne = 80;
constexpr size_t kBodySize = 100;
}  // namespace login_offset

namespace play_start_offset {
constexpr size_t kDate = 0;
constexpr size_t kTime = 4;
constexpr size_t kEchoA = 8;
constexpr size_t kEchoB = 12;
constexpr size_t kGroupBit = 16;
constexpr size_t kOne = 17;
constexpr size_t kBodySize = 24;
}  // namespace play_start_offset

constexpr size_t kLiveStartBodySize = 4;
constexpr size_t kSearchTimeBodySize = 16;
constexpr size_t kPlayChannelBodySize = 16;
constexpr size_t kDebugModeBodySize = 20;
constexpr size_t kAckBodySize = 4;

// The login body of 100 bytes is the largest of the body sizes here, so every request fits the
// buffer; a larger body would make StartRequest write past the array.
static_assert(kPacketHeaderSize + login_offset::kBodySize == kMaxRequestSize);

// A zeroed request of header + bodySize bytes with its header written; returns the body.
uint8_t* StartRequest(Request& r, uint16_t id, size_t bodySize) {
  // Zeroing keeps every byte a builder does not write at zero, whatever the Request held before;
  // the NUL after each login text comes from this.
  r.bytes.fill(0);
  r.size = kPacketHeaderSize + bodySize;
  WritePacketHeader(MakeHeader(id, static_cast<uint32_t>(bodySize)), r.bytes.data());
  return r.bytes.data() + kPacketHeaderSize;
}

void WriteLoginText(uint8_t* field, std::string_view text) {
  // find returns npos when there is no NUL, and min turns that into the full size; for "ab\0cd"
  // the count is 2.
  const size_t untilNul = std::min(text.find('\0'), text.size());
  // Capping at 39 leaves byte 39 of the 40-byte field at its zero. A 50-byte id sends 39 bytes.
  const size_t n = std::min(untilNul, kLoginTextMax);
  std::memcpy(field, text.data(), n);
}

// An invalid group gives a zero byte, so GroupBit is only ever called with a valid group.
uint8_t GroupBitOrNone(int group) { return IsValidChannelGroup(group) ? GroupBit(group) : 0; }

// Scans at most the 40 field bytes, so a field with no NUL yields all 40, one more than a builder
// ever writes.
std::string ReadLoginText(const uint8_t* field) {
  size_t n = 0;
  while (n < kLoginTextField && field[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(field), n);
}

// Linear match against each group's mask word; -1 when the word equals none of them.
int GroupOfMaskWord(uint32_t word) {
  for (int g = 0; g < kChannelGroupCount; ++g) {
    if (word == GroupMaskWord(g)) return g;
  }
  return -1;
}

int GroupOfBit(uint8_t bit) {
  for (int g = 0; g < kChannelGroupCount; ++g) {
    if (bit == GroupBit(g)) return g;
  }
  return -1;
}

}  // namespace

// Body: id at 0, password at 40, the u32 1 at 80; bytes 84..99 stay zero.
Request BuildLoginRequest(std::string_view id, std::string_view password) {
  Request r;
  uint8_t* body = StartRequest(r, REQ_LOGIN, login_offset::kBodySize);
  WriteLoginText(body + login_offset::kId, id);
  WriteLoginText(body + login_offset::kPassword, password);
  WriteU32LE(body + login_offset::kOne, 1);
  return r;
}

Request BuildEmptyRequest(MessageId id) {
  Request r;
  StartRequest(r, id, 0);
  return r;
}

Request BuildLiveStartRequest(int group) {
  Request r;
  uint8_t* body = StartRequest(r, REQ_LIVE_START, kLiveStartBodySize);
  // An invalid group sends the mask word 0.
  WriteU32LE(body, IsValidChannelGroup(group) ? GroupMaskWord(group) : 0);
  return r;
}

Request BuildPlayStartRequest(const SearchResult& found, int group) {
  Request r;
  uint8_t* body = StartRequest(r, REQ_PLAY_START, play_start_offset::kBodySize);
  WriteU32LE(body + play_start_offset::kDate, found.date);
  WriteU32LE(body + play_start_offset::kTime, found.time);
  WriteU32LE(body + play_start_offset::kEchoA, found.echoA);
  WriteU32LE(body + play_start_offset::kEchoB, found.echoB);
  body[play_start_offset::kGroupBit] = GroupBitOrNone(group);
  body[play_start_offset::kOne] = 1;
  return r;
}

Request BuildSearchTimeRequest(uint32_t packedDate, uint32_t packedTime) {
  Request r;
  uint8_t* body = StartRequest(r, REQ_SEARCH_TIME, kSearchTimeBodySize);
  // Bytes 8..15 of the 16-byte body stay zero.
  WriteU32LE(body + 0, packedDate);
  WriteU32LE(body + 4, packedTime);
  return r;
}

Request BuildPlayChannelRequest(int group) {
  Request r;
  uint8_t* body = StartRequest(r, REQ_PLAY_CHANNEL, kPlayChannelBodySize);
  // Only the first byte carries the group bit; the other 15 stay zero.
  body[0] = GroupBitOrNone(group);
  return r;
}

Request BuildDebugModeRequest(bool on) {
  Request r;
  uint8_t* body = StartRequest(r, REQ_DEBUG_MODE, kDebugModeBodySize);
  // Off is 2, not 0.
  WriteU32LE(body, on ? 1u : 2u);
  return r;
}

Request BuildGoAheadAck() {
  Request r;
  uint8_t* body = StartRequest(r, ACK, kAckBodySize);
  // The first two bytes name the acknowledged message; the other two stay zero.
  WriteU16LE(body, kGoAheadAckedId);
  return r;
}

// These sizes must match the builders' sizes, since the parsers check against the same constants;
// any id not listed falls out of the switch to -1.
int RequestBodySize(uint16_t id) {
  switch (id) {
    case REQ_LOGIN: return static_cast<int>(login_offset::kBodySize);
    case REQ_DEVICE_INFO:
    case REQ_LIVE_STOP:
    case REQ_PLAY_STOP:
    case REQ_KEEP_ALIVE:
    case REQ_TIME_INFO: return 0;
    case REQ_LIVE_START: return static_cast<int>(kLiveStartBodySize);
    case REQ_PLAY_START: return static_cast<int>(play_start_offset::kBodySize);
    case REQ_SEARCH_TIME: return static_cast<int>(kSearchTimeBodySize);
    case REQ_PLAY_CHANNEL: return static_cast<int>(kPlayChannelBodySize);
    case REQ_DEBUG_MODE: return static_cast<int>(kDebugModeBodySize);
    case ACK: return static_cast<int>(kAckBodySize);
  }
  return -1;
}

// The u32 at offset 80 is not checked.
bool ParseLoginRequest(const uint8_t* body, size_t length, LoginFields& out) {
  if (length != login_offset::kBodySize) return false;
  out.id = ReadLoginText(body + login_offset::kId);
  out.password = ReadLoginText(body + login_offset::kPassword);
  return true;
}

bool ParseLiveStartRequest(const uint8_t* body, size_t length, int& group) {
  if (length != kLiveStartBodySize) return false;
  // Returns true even when the word names no group; the caller has to check for a group of -1.
  group = GroupOfMaskWord(ReadU32LE(body));
  return true;
}

bool ParsePlayChannelRequest(const uint8_t* body, size_t length, int& group) {
  if (length != kPlayChannelBodySize) return false;
  group = GroupOfBit(body[0]);
  return true;
}

bool ParsePlayStartRequest(const uint8_t* body, size_t length, PlayStartFields& out) {
  if (length != play_start_offset::kBodySize) return false;
  out.found.date = ReadU32LE(body + play_start_offset::kDate);
  out.found.time = ReadU32LE(body + play_start_offset::kTime);
  out.found.echoA = ReadU32LE(body + play_start_offset::kEchoA);
  out.found.echoB = ReadU32LE(body + play_start_offset::kEchoB);
  // As with the other group readers, success says nothing about the group, which may be -1.
  out.group = GroupOfBit(body[play_start_offset::kGroupBit]);
  return true;
}

bool ParseSearchTimeRequest(const uint8_t* body, size_t length, uint32_t& packedDate,
                            uint32_t& packedTime) {
  if (length != kSearchTimeBodySize) return false;
  packedDate = ReadU32LE(body + 0);
  packedTime = ReadU32LE(body + 4);
  return true;
}

bool ParseDebugModeRequest(const uint8_t* body, size_t length, uint32_t& mode) {
  if (length != kDebugModeBodySize) return false;
  // The mode is passed on unchecked.
  mode = ReadU32LE(body);
  return true;
}

bool ParseAckRequest(const uint8_t* body, size_t length, uint16_t& ackedId) {
  if (length != kAckBodySize) return false;
  ackedId = ReadU16LE(body);
  return true;
}

}  // namespace orvix
