/*
 * Tests the fixed-layout parts of the protocol against bytes written by hand: the 20-byte packet
 * header, the packed date and time words, three response bodies and the error texts. Each reader
 * is checked field by field. Each writer must give back exactly the bytes that were read, so
 * reserved and unused bytes survive a round trip.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "wire/byte_order.h"
#include "wire/error_codes.h"
#include "wire/message_ids.h"
#include "wire/packed_date_time.h"
#include "wire/packet_header.h"
#include "wire/response_bodies.h"
#include "tests/support/hex.h"

namespace orvix {
namespace {

using test::Hex;
using test::ToHex;

TEST(PacketHeader, ReadsEveryFieldLittleEndian) {
  // The header is two 16-bit marks, a 16-bit message id, a 16-bit header length, a 32-bit body
  // length and two reserved 32-bit words, all little-endian: 0x34 is a body length of 52.
  const auto bytes = Hex("01 00 01 00 C1 00 20 00 34 00 00 00 78 56 34 12 EF BE AD DE");
  const PacketHeader h = ReadPacketHeader(bytes.data());
  EXPECT_EQ(h.leadMark, 1);
  EXPECT_EQ(h.subMark, 1);
  EXPECT_EQ(h.messageId, RSP_DEVICE_INFO);
  EXPECT_EQ(h.headerLength, 32);  // not examined by the client: marks alone decide
  EXPECT_EQ(h.bodyLength, 52u);
  EXPECT_EQ(h.reservedA, 0x12345678u);
  EXPECT_EQ(h.reservedB, 0xDEADBEEFu);
  EXPECT_TRUE(HasValidMarks(h));

  uint8_t back[20];
  WritePacketHeader(h, back);
  EXPECT_EQ(ToHex(back, 20), ToHex(bytes));
}

TEST(PacketHeader, MarksOtherThanOneAreInvalid) {
  // Each variant breaks one mark, including a nonzero high byte (01 01 is 0x0101), so a mark
  // passes only when its whole 16-bit value is 1.
  for (const char* text : {"02 00 01 00", "01 00 00 00", "00 01 01 00", "01 00 01 01"}) {
    auto bytes = Hex(std::string(text) + " 06 00 14 00 00*12");
    EXPECT_FALSE(HasValidMarks(ReadPacketHeader(bytes.data()))) << text;
  }
}

TEST(PackedDateTime, WireBytesAndLimits) {
  struct Case {
    uint32_t year, month, day, hour, minute, second;
    const char* dateBytes;
    const char* timeBytes;
  } cases[] = {
      {2009, 3, 7, 13, 45, 9, "07 03 D9 07", "00 09 2D 0D"},
      {0, 1, 1, 0, 0, 0, "01 01 00 00", "00 00 00 00"},
      {65535, 12, 31, 23, 59, 59, "1F 0C FF FF", "00 3B 3B 17"},
      {2038, 1, 19, 3, 14, 7, "13 01 F6 07", "00 07 0E 03"},
  };
  for (const Case& c : cases) {
    uint8_t wire[8];
    WriteU32LE(wire, PackDate(c.year, c.month, c.day));
    WriteU32LE(wire + 4, PackTime(c.hour, c.minute, c.second));
    EXPECT_EQ(ToHex(wire, 4), c.dateBytes);
    EXPECT_EQ(ToHex(wire + 4, 4), c.timeBytes);

    // The weekday and milliseconds are preset to show that UnpackDateTime leaves those two fields
    // alone.
    DateTimeRecord r{};
    r.dayOfWeek = 6;
    r.milliseconds = 999;
    UnpackDateTime(ReadU32LE(wire), ReadU32LE(wire + 4), r);
    EXPECT_EQ(r, (DateTimeRecord{uint16_t(c.year), uint16_t(c.month), 6, uint16_t(c.day), uint16_t(c.hour),
                                 uint16_t(c.minute), uint16_t(c.second), 999}));
    uint32_t date = 0, time = 0;
    PackDateTime(r, date, time);
    EXPECT_EQ(date, ReadU32LE(wire));
    EXPECT_EQ(time, ReadU32LE(wire + 4));
  }
}

TEST(PackedDateTime, UnpackIgnoresTheLowByteOfTheTime) {
  DateTimeRecord r{};
  // The low byte 0xFF is ignored; the remaining bytes give second 9, minute 45 and hour 13.
  UnpackDateTime(PackDate(2009, 3, 7), 0x0D2D09FFu, r);
  EXPECT_EQ(r.hour, 13);
  EXPECT_EQ(r.minute, 45);
  EXPECT_EQ(r.second, 9);
}

TEST(ResponseBodies, DeviceInfoRangeSearchAndTimeInfo) {
  uint8_t device[kDeviceInfoBodySize];
  WriteDeviceInfo({8, 1}, device);
  // Sixteen leading bytes come before the channel count of 8; the following word of 1 is what
  // isPal reports as true.
  EXPECT_EQ(ToHex(device, 24), ToHex(Hex("00*16 08 00 00 00 01 00 00 00")));
  EXPECT_EQ(ParseDeviceInfo(device).channelCount, 8u);
  EXPECT_TRUE(ParseDeviceInfo(device).isPal());

  uint8_t range[kRecordRangeBodySize];
  WriteRecordRange({PackDate(2009, 3, 7), PackTime(1, 2, 3), PackDate(2009, 3, 9), PackTime(4, 5, 6)}, range);
  EXPECT_EQ(ToHex(range, 24), ToHex(Hex("07 03 D9 07 00 03 02 01 09 03 D9 07 00 06 05 04 00*8")));
  EXPECT_EQ(ParseRecordRange(range).lastTime, PackTime(4, 5, 6));

  // The offset word A6 FF FF FF, starting at the second byte, is -90. The start and end rules are
  // five bytes each, and the last byte 0xC4 is the shift -60 as a signed byte. The body is parsed
  // from a larger zeroed area.
  const auto timeBody = Hex("00 A6 FF FF FF 00 01 03 02 00 00 02 0B 01 00 00 02 C4");
  uint8_t area[kTimeInfoAreaSize] = {};
  std::memcpy(area, timeBody.data(), timeBody.size());
  const TimeInfo t = ParseTimeInfo(area);
  EXPECT_EQ(t, (TimeInfo{static_cast<uint32_t>(-90), true, {3, 2, 0, 0, 2}, {11, 1, 0, 0, 2}, -60}));
  uint8_t written[kTimeInfoBodySize];
  WriteTimeInfo(t, written);
  EXPECT_EQ(ToHex(written, sizeof written), ToHex(timeBody));
}

TEST(ErrorCodes, EveryCodeHasItsText) {
  const std::pair<uint16_t, const char*> table[] = {
      {1, "ERR UNAUTH CONN."},    {2, "ERR UNKNOWN USER."},  {3, "ERR WRONG PASSWORD."},
      {4, "ERR CONNECTION FULL."}, {5, "ERR NVALID CHANNEL."}, {6, "ERR UPDATE ERROR."},
      {7, "end of data."},        {8, "ERR CODEC NODATA"},   {255, "ERR UNKNWON."},
      {0, "ERR UNKNWON."},        {9, "ERR UNKNWON."},       {1000, "ERR UNKNWON."},
  };
  // Codes 1 to 8 have their own texts. Every other code shown, 0, 9, 255 and 1000, gets the same
  // fallback text.
  for (const auto& [code, text] : table) EXPECT_STREQ(ErrorCodeText(code), text) << code;
}

}  // namespace
}  // namespace orvix
