/*
 * Checks that each request builder produces exactly the bytes of the message tables, byte for
 * byte. The expected bytes are written as hex text in which "00*n" stands for n zero bytes, as the
 * byte counts show: a header-only request is 8 bytes plus 00*12, which makes 20. Further tests
 * check that the login texts stay inside their 40-byte fields and that a group number outside 0..3
 * sets no channel bits.
 */
#include "wire/requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wire/packed_date_time.h"
#include "tests/support/hex.h"

namespace orvix {
namespace {

using test::Hex;
using test::ToHex;

// expected holds the whole request as hex text, header first.
struct RequestCase {
  const char* name;
  Request request;
  const char* expected;
};

// Expected bytes typed from the message tables: header (marks, id, 20, body length, two
// reserved words) and body.
const SearchResult kFound{PackDate(2009, 3, 7), PackTime(13, 45, 9), 0x11223344u, 0xAABBCCDDu};

// Live start sets four bits per group in the upper half of one 32-bit word (group 1 gives
// 0x00F00000). Play start and play channel select the group with a byte equal to 1 << group: 02
// for group 1, 08 for group 3. Debug mode sends 1 for on and 2 for off.
std::vector<RequestCase> AllRequests() {
  return {
      {"login", BuildLoginRequest("admin", ""),
       "01 00 01 00 81 00 14 00 64 00 00 00 00*8  61 64 6D 69 6E 00*35  00*40  01 00 00 00  00*16"},
      {"login_with_password", BuildLoginRequest("op", "1234"),
       "01 00 01 00 81 00 14 00 64 00 00 00 00*8  6F 70 00*38  31 32 33 34 00*36  01 00 00 00  00*16"},
      {"device_info", BuildEmptyRequest(REQ_DEVICE_INFO), "01 00 01 00 83 00 14 00 00*12"},
      {"live_stop", BuildEmptyRequest(REQ_LIVE_STOP), "01 00 01 00 85 00 14 00 00*12"},
      {"play_stop", BuildEmptyRequest(REQ_PLAY_STOP), "01 00 01 00 87 00 14 00 00*12"},
      {"keep_alive", BuildEmptyRequest(REQ_KEEP_ALIVE), "01 00 01 00 88 00 14 00 00*12"},
      {"time_info", BuildEmptyRequest(REQ_TIME_INFO), "01 00 01 00 91 00 14 00 00*12"},
      {"live_start_group0", BuildLiveStartRequest(0), "01 00 01 00 84 00 14 00 04 00 00 00 00*8  00 00 0F 00"},
      {"live_start_group1", BuildLiveStartRequest(1), "01 00 01 00 84 00 14 00 04 00 00 00 00*8  00 00 F0 00"},
      {"live_start_group2", BuildLiveStartRequest(2), "01 00 01 00 84 00 14 00 04 00 00 00 00*8  00 00 00 0F"},
      {"live_start_group3", BuildLiveStartRequest(3), "01 00 01 00 84 00 14 00 04 00 00 00 00*8  00 00 00 F0"},
      {"play_start_group1", BuildPlayStartRequest(kFound, 1),
       "01 00 01 00 86 00 14 00 18 00 00 00 00*8  07 03 D9 07  00 09 2D 0D  44 33 22 11  DD CC BB AA  02 01 00*6"},
      {"play_start_group3", BuildPlayStartRequest(kFound, 3),
       "01 00 01 00 86 00 14 00 18 00 00 00 00*8  07 03 D9 07  00 09 2D 0D  44 33 22 11  DD CC BB AA  08 01 00*6"},
      {"search_time", BuildSearchTimeRequest(PackDate(2009, 3, 7), PackTime(13, 45, 9)),
       "01 00 01 00 89 00 14 00 10 00 00 00 00*8  07 03 D9 07  00 09 2D 0D  00*8"},
      {"play_channel_group0", BuildPlayChannelRequest(0), "01 00 01 00 90 00 14 00 10 00 00 00 00*8  01 00*15"},
      {"play_channel_group3", BuildPlayChannelRequest(3), "01 00 01 00 90 00 14 00 10 00 00 00 00*8  08 00*15"},
      {"debug_on", BuildDebugModeRequest(true), "01 00 01 00 92 00 14 00 14 00 00 00 00*8  01 00 00 00 00*16"},
      {"debug_off", BuildDebugModeRequest(false), "01 00 01 00 92 00 14 00 14 00 00 00 00*8  02 00 00 00 00*16"},
      {"go_ahead_ack", BuildGoAheadAck(), "01 00 01 00 06 00 14 00 04 00 00 00 00*8  C6 00 00 00"},
  };
}

TEST(Requests, EveryRequestByteForByte) {
  for (const RequestCase& c : AllRequests()) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> expected = Hex(c.expected);
    // The sizes are compared first so that ToHex never reads beyond the request; the comparison of
    // hex texts then shows any difference byte by byte.
    ASSERT_EQ(c.request.size, expected.size());
    EXPECT_EQ(ToHex(c.request.data(), c.request.size), ToHex(expected));
  }
}

TEST(Requests, LoginTextsNeverLeaveTheirFields) {
  const std::string longId(60, 'i');
  const std::string longPassword(500, 'p');
  // The header is 20 bytes and the body 100, so the overlong texts must not change the size.
  const Request r = BuildLoginRequest(longId, longPassword);
  ASSERT_EQ(r.size, 120u);
  const uint8_t* body = r.data() + 20;
  // 39 bytes of text, then the terminating NUL, in each field; the fixed word untouched.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(body), 39), std::string(39, 'i'));
  EXPECT_EQ(body[39], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(body + 40), 39), std::string(39, 'p'));
  EXPECT_EQ(body[79], 0);
  EXPECT_EQ(ToHex(body + 80, 20), ToHex(Hex("01 00 00 00 00*16")));
}

TEST(Requests, LoginTextStopsAtAnEmbeddedNul) {
  // The NUL at the third byte ends the identifier, so "cd" is never copied. A password of exactly
  // 39 characters fills its field up to the terminator.
  const Request r = BuildLoginRequest(std::string("ab\0cd", 5), std::string(39, 'x'));
  const uint8_t* body = r.data() + 20;
  EXPECT_EQ(ToHex(body, 5), "61 62 00 00 00");
  EXPECT_EQ(body[40 + 38], 'x');  // exactly 39 bytes fit
  EXPECT_EQ(body[39 + 40], 0);
}

TEST(Requests, InvalidGroupSelectsNoChannels) {
  // The caller's group is always 0..3; anything else must not shift into other fields.
  EXPECT_EQ(ToHex(BuildLiveStartRequest(4).data() + 20, 4), "00 00 00 00");
  // The play-channel group byte is the first byte of the body.
  EXPECT_EQ(BuildPlayChannelRequest(-1).data()[20], 0);
  // The group byte of play start sits 16 bytes into the body, after the date, time and two 32-bit
  // search values.
  EXPECT_EQ(BuildPlayStartRequest(kFound, 9).data()[20 + 16], 0);
}

}  // namespace
}  // namespace orvix
