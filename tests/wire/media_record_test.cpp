/*
 * Checks the media record format: a big-endian header of 24 bytes when inline or 32 when full,
 * followed by a payload. ExtractPayload, depending on the record's type and sample flags, rewrites
 * 4-byte unit lengths into 00 00 00 01 start codes, copies the payload unchanged, or yields
 * nothing, and it writes no more than the output room it is given. ReadMediaRecordHeader refuses
 * any declared size that disagrees with the bytes present. WriteMediaRecord is compared byte for
 * byte with the hand-built layout, and FindNextUnit splitting of start-code streams is covered
 * last.
 */
#include "wire/media_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "wire/byte_order.h"
#include "tests/support/hex.h"

namespace orvix {
namespace {

using test::Hex;
using test::ToHex;

// A record typed out byte by byte: big-endian header, then the payload.
std::vector<uint8_t> Record(bool isInline, uint16_t type, uint8_t sampleFlags, const std::vector<uint8_t>& payload) {
  const size_t header = isInline ? 24 : 32;
  std::vector<uint8_t> r(header + payload.size(), 0);
  // The size at byte 0 counts header and payload together. Byte 11 marks an inline header, bytes
  // 12-13 hold the type, byte 19 the sample flags, and bytes 20-23 the time stamp. Only the full
  // header stores the payload length, at byte 28.
  WriteU32BE(r.data(), static_cast<uint32_t>(header + payload.size()));
  r[4] = 'q', r[5] = 'b', r[6] = 'o', r[7] = 'x';
  r[11] = isInline ? 1 : 0;
  WriteU16BE(r.data() + 12, type);
  r[19] = sampleFlags;
  WriteU32BE(r.data() + 20, 90000);
  if (!isInline) WriteU32BE(r.data() + 28, static_cast<uint32_t>(payload.size()));
  std::copy(payload.begin(), payload.end(), r.begin() + static_cast<long>(header));
  return r;
}

std::string Extract(const std::vector<uint8_t>& record) {
  // Only the n bytes ExtractPayload reports are compared.
  std::vector<uint8_t> out(record.size() + 16, 0xCC);
  const uint32_t n = ExtractPayload(record.data(), record.size(), out.data(), out.size());
  return ToHex(out.data(), n);
}

// Units of types 7, 8 and 6 with lengths 10, 4 and 5.
const std::vector<uint8_t> kSetUpUnits = Hex(
    "00 00 00 0A 67 01 02 03 04 05 06 07 08 09  00 00 00 04 68 AA BB CC  00 00 00 05 06 11 22 33 44");
// Set-up extraction rewrites lengths 10 and 4 into start codes and leaves out the third unit.
const char* kSetUpExtracted = "00 00 00 01 67 01 02 03 04 05 06 07 08 09 00 00 00 01 68 AA BB CC";

TEST(MediaRecord, WhatEachTypeAndFlagYields) {
  const auto twoUnits = Hex("00 00 00 03 41 9A 9B  00 00 00 07 01 02 03 04 05 06 07");
  const char* twoUnitsExtracted = "00 00 00 01 41 9A 9B 00 00 00 01 01 02 03 04 05 06 07";
  // meta puts a block of EE bytes ahead of the same units. With flag 0x41 the extractor skips that
  // block and gives the same result as flag 0x01.
  std::vector<uint8_t> meta = Hex("EE*16");
  meta.insert(meta.end(), kSetUpUnits.begin(), kSetUpUnits.end());
  struct Case {
    const char* name;
    std::vector<uint8_t> record;
    std::string expected;
  } cases[] = {
      {"video set-up keeps parameter sets only", Record(true, 2, 0x01, kSetUpUnits), kSetUpExtracted},
      {"video set-up with meta block", Record(true, 2, 0x41, meta), kSetUpExtracted},
      {"type 5 set-up, full header", Record(false, 5, 0x01, kSetUpUnits), kSetUpExtracted},
      {"video units in start-code form", Record(true, 2, 0x04, twoUnits), twoUnitsExtracted},
      {"video units, full header", Record(false, 2, 0x00, twoUnits), twoUnitsExtracted},
      {"audio copied unchanged even if it looks like units", Record(true, 6, 0x00, twoUnits), ToHex(twoUnits)},
      {"type 1 copied", Record(true, 1, 0x00, Hex("01 02 03")), "01 02 03"},
      {"type 3 copied", Record(false, 3, 0x00, Hex("09 08")), "09 08"},
      {"type 1 with set-up yields nothing", Record(true, 1, 0x01, Hex("01 02 03")), ""},
      {"type 4 yields nothing", Record(true, 4, 0x00, twoUnits), ""},
      {"type 7 yields nothing", Record(true, 7, 0x00, twoUnits), ""},
      {"empty inline payload, audio", Record(true, 6, 0x00, {}), ""},
      {"empty inline payload, video", Record(true, 2, 0x00, {}), ""},
      {"unit longer than what remains ends the walk",
       Record(true, 2, 0x00, Hex("00 00 00 02 41 42  00 00 00 09 01 02")), "00 00 00 01 41 42"},
      {"meta block longer than the payload", Record(true, 2, 0x41, Hex("EE*8")), ""},
  };
  // The rules shown: set-up records of types 2 and 5 drop the type-6 unit, and video units become
  // start-code form under either header. Types 1, 3 and 6 are copied as they are, even when the
  // bytes look like units. Type 1 with the set-up flag, types 4 and 7, and empty payloads give
  // nothing. A unit longer than what remains stops the walk but keeps the units before it.
  for (const Case& c : cases) EXPECT_EQ(Extract(c.record), c.expected) << c.name;
}

TEST(MediaRecord, DeclaredSizesMustFitTheRealRecord) {
  auto record = Record(true, 6, 0x00, Hex("01 02 03 04"));
  MediaRecordHeader h;
  ASSERT_TRUE(ReadMediaRecordHeader(record.data(), record.size(), h));
  // An inline record of 28 bytes leaves 4 for the payload.
  EXPECT_EQ(h.payloadLength, 4u);
  EXPECT_EQ(h.timeStamp, 90000u);

  struct Bad {
    const char* name;
    std::vector<uint8_t> record;
  } bad[] = {
      {"box size past the end", [] { auto r = Record(true, 6, 0, Hex("01 02")); WriteU32BE(r.data(), 40); return r; }()},
      {"box size below 24", [] { auto r = Record(true, 6, 0, Hex("01 02")); WriteU32BE(r.data(), 20); return r; }()},
      {"payload size past the end", [] { auto r = Record(false, 2, 0, Hex("00 00 00 01 41")); WriteU32BE(r.data() + 28, 6); return r; }()},
      {"full header cut short", Hex("00 00 00 20 71 62 6F 78 00 00 00 00 00 02 00 00 00 00 00 04 00 00 00 00")},
      {"shorter than a header", Hex("00 00 00 18 71 62 6F 78")},
  };
  for (const Bad& b : bad) {
    // Each record whose declared sizes do not match its real length is refused by the header
    // reader and by the extractor alike.
    EXPECT_FALSE(ReadMediaRecordHeader(b.record.data(), b.record.size(), h)) << b.name;
    EXPECT_EQ(Extract(b.record), "") << b.name;
  }
}

TEST(MediaRecord, NeverWritesPastTheOutputBuffer) {
  const auto record = Record(true, 2, 0x00, Hex("00 00 00 03 41 9A 9B  00 00 00 07 01 02 03 04 05 06 07"));
  std::vector<uint8_t> out(10, 0xCC);
  // Room for the first unit in start-code form (7 bytes) but not the second.
  EXPECT_EQ(ExtractPayload(record.data(), record.size(), out.data(), 8), 7u);
  // out[7], inside the 8 bytes offered, keeps its fill, so no part of the second unit was written.
  EXPECT_EQ(out[7], 0xCC);
  const auto audio = Record(true, 6, 0x00, Hex("01*20"));
  // Twenty bytes of audio do not fit in ten, and a copied payload is written whole or not at all.
  EXPECT_EQ(ExtractPayload(audio.data(), audio.size(), out.data(), out.size()), 0u);
}

TEST(MediaRecord, WriterProducesWhatTheReaderTakesApart) {
  std::vector<uint8_t> payload;
  const auto unit = Hex("65 88 84 00 33");
  AppendLengthPrefixedUnit(payload, unit.data(), unit.size());
  std::vector<uint8_t> record;
  for (bool isInline : {true, false}) {
    // kStreamTypeVideo and SAMPLE_SYNC_POINT must come out as type 2 and flags 0x04, with 3003 at
    // byte 20, under either header.
    WriteMediaRecord({kStreamTypeVideo, 0, SAMPLE_SYNC_POINT, 3003, isInline}, payload.data(), payload.size(), record);
    auto expected = Record(isInline, 2, 0x04, payload);
    WriteU32BE(expected.data() + 20, 3003);
    EXPECT_EQ(ToHex(record), ToHex(expected));
    EXPECT_EQ(Extract(record), "00 00 00 01 65 88 84 00 33");
  }
}

// FindNextUnit returns where the unit after the first start code ends. That is the offset of the
// next complete start code, or the input length if none follows, and 0 when no start code is
// found. With 11 22 in front, the first code is at 2 and the next at 6.
TEST(FindNextUnit, SplitsStartCodeStreams) {
  struct Case {
    const char* bytes;
    uint32_t expected;
  } cases[] = {
      {"00 00 00 01 01 02 03 04 05 06 07 08 09 0A 00 00 01 41 42", 14},
      {"00 00 01 67 AA BB", 6},
      {"AA BB CC", 0},
      {"11 22 00 00 01 09 00 00 00 01", 6},
      {"00 00 00 01 65 00 00 00 01 41", 5},   // a 4-byte code is never read as a 3-byte one
      {"00 00 01 65 00 00 00", 7},            // a code cut off by the end does not count
      {"00 00 01", 3},
      {"", 0},
  };
  for (const Case& c : cases) {
    const auto bytes = Hex(c.bytes);
    EXPECT_EQ(FindNextUnit(bytes.data(), static_cast<uint32_t>(bytes.size())), c.expected) << c.bytes;
  }
}

}  // namespace
}  // namespace orvix
