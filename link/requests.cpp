/*
 * Builds every request the link sends as one fixed Request buffer. StartRequest zeroes the buffer,
 * sets the size, writes the packet header for the message id and body length, and returns the
 * body. Each builder then writes its fields at fixed offsets: 32-bit and 16-bit values
 * little-endian, and flags as single bytes. Bytes no builder writes go out as zero.
 */
#include "link/requests.h"

#include <algorithm>
#include <cstring>

#include "link/byte_order.h"
#include "link/channel_group.h"
#include "link/packet_header.h"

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

// The login request is the largest: a 100-byte body after the header fills kMaxRequestSize
// exactly, so a larger body offset table fails to compile instead of overrunning the buffer.
static_assert(kPacketHeaderSize + login_offset::kBodySize == kMaxRequestSize);

// A zeroed request of header + bodySize bytes with its header written; returns the body.
uint8_t* StartRequest(Request& r, uint16_t id, size_t bodySize) {
  // Zeroing first matters because the builders write only some body bytes; the text slots, the
  // padding and the unused tails of the 16- and 20-byte bodies must leave as zeros.
  r.bytes.fill(0);
  r.size = kPacketHeaderSize + bodySize;
  WritePacketHeader(MakeHeader(id, static_cast<uint32_t>(bodySize)), r.bytes.data());
  return r.bytes.data() + kPacketHeaderSize;
}

void WriteLoginText(uint8_t* field, std::string_view text) {
  // The text stops at its first embedded NUL, or at its end when find returns npos: "ab\0cd"
  // copies 2 bytes, "abc" copies 3.
  const size_t untilNul = std::min(text.find('\0'), text.size());
  // Longer text is cut to kLoginTextMax bytes, not rejected; the zeroed slot supplies whatever
  // follows the copied bytes.
  const size_t n = std::min(untilNul, kLoginTextMax);
  std::memcpy(field, text.data(), n);
}

// An invalid group does not fail the request; it sends a zero byte, which selects no group bit.
uint8_t GroupBitOrNone(int group) { return IsValidChannelGroup(group) ? GroupBit(group) : 0; }

}  // namespace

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
  // The same rule holds as a 32-bit mask: an invalid group sends mask 0.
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
  // The search result's four words are echoed back unchanged ahead of this group byte.
  body[play_start_offset::kGroupBit] = GroupBitOrNone(group);
  body[play_start_offset::kOne] = 1;
  return r;
}

Request BuildSearchTimeRequest(uint32_t packedDate, uint32_t packedTime) {
  Request r;
  uint8_t* body = StartRequest(r, REQ_SEARCH_TIME, kSearchTimeBodySize);
  // Only the first 8 of the 16 body bytes carry the date and time; the last 8 stay zero.
  WriteU32LE(body + 0, packedDate);
  WriteU32LE(body + 4, packedTime);
  return r;
}

Request BuildPlayChannelRequest(int group) {
  Request r;
  uint8_t* body = StartRequest(r, REQ_PLAY_CHANNEL, kPlayChannelBodySize);
  // Only byte 0 is set; the other 15 body bytes stay zero.
  body[0] = GroupBitOrNone(group);
  return r;
}

Request BuildDebugModeRequest(bool on) {
  Request r;
  uint8_t* body = StartRequest(r, REQ_DEBUG_MODE, kDebugModeBodySize);
  // Off is sent as 2, not 0, so the body always carries a nonzero value.
  WriteU32LE(body, on ? 1u : 2u);
  return r;
}

Request BuildGoAheadAck() {
  Request r;
  uint8_t* body = StartRequest(r, ACK, kAckBodySize);
  // The first two body bytes name the message being acknowledged; the remaining two stay zero.
  WriteU16LE(body, kGoAheadAckedId);
  return r;
}

}  // namespace orvix
