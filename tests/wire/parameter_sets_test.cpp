/*
 * Checks the stream info record and ParameterSets. BuildStreamInfoRecord lays out a body of
 * kStreamInfoCopySize bytes holding a magic, channel group, date, time, camera titles and a set-up
 * media record. StoreStreamInfo copies a body into a StreamInfoCopy, whose accessors read the
 * fields back. ParameterSets takes the units the set-up record keeps, in start-code form, only
 * once per connection between BeginConnection and EndConnection, and refuses a record whose
 * declared length does not fit.
 */
#include "wire/parameter_sets.h"

#include <gtest/gtest.h>

#include <functional>

#include "wire/byte_order.h"
#include "wire/media_record.h"
#include "tests/support/hex.h"

namespace orvix {
namespace {

using test::Hex;
using test::ToHex;

std::vector<uint8_t> SetUpRecord(const std::vector<std::vector<uint8_t>>& units) {
  std::vector<uint8_t> payload, record;
  for (const auto& u : units) AppendLengthPrefixedUnit(payload, u.data(), u.size());
  // The set-up record is an inline video record flagged SAMPLE_CONFIG, built from length-prefixed
  // units.
  WriteMediaRecord({kStreamTypeVideo, 0, SAMPLE_CONFIG, 0, true}, payload.data(), payload.size(), record);
  return record;
}

StreamInfoCopy CopyOf(const StreamInfoFields& fields) {
  const auto body = BuildStreamInfoRecord(fields);
  StreamInfoCopy copy;
  StoreStreamInfo(body.data(), body.size(), copy);
  return copy;
}

TEST(StreamInfoRecord, FieldsAndTitles) {
  StreamInfoFields f;
  f.channelGroup = 2;
  f.date = 0x07D90307;
  f.time = 0x0D2D0900;
  f.titles = {u"CAM 9", u"Gate", u"", u"A very long camera title"};
  const auto body = BuildStreamInfoRecord(f);
  ASSERT_EQ(body.size(), kStreamInfoCopySize);
  EXPECT_TRUE(HasStreamInfoMagic(body.data(), body.size()));
  EXPECT_EQ(ToHex(body.data(), 4), "54 49 4B 41");

  const StreamInfoCopy copy = CopyOf(f);
  EXPECT_EQ(copy.channelGroup(), 2u);
  EXPECT_EQ(copy.date(), 0x07D90307u);
  EXPECT_EQ(copy.time(), 0x0D2D0900u);
  EXPECT_EQ(std::u16string(copy.title(0).data()), u"CAM 9");
  EXPECT_EQ(std::u16string(copy.title(2).data()), u"");
  // A title longer than its field is cut to 13 UTF-16 units.
  EXPECT_EQ(std::u16string(copy.title(3).data()), u"A very long c");
  EXPECT_FALSE(HasStreamInfoMagic(body.data(), 3));
}

TEST(StreamInfoRecord, TitleWithoutNulIsCutAtItsField) {
  StreamInfoCopy copy;
  // Title i starts at byte 320 + 28 * i. Filling title 1 with no nul and writing title 2 right
  // after it checks that the reader stops at the field's end.
  for (size_t i = 0; i < kTitleBytes; i += 2) WriteU16LE(copy.bytes.data() + 320 + 28 + i, u'x');
  WriteU16LE(copy.bytes.data() + 320 + 56, u'y');  // the next title starts right after
  const CameraTitle t = copy.title(1);
  EXPECT_EQ(std::u16string(t.data()), std::u16string(14, u'x'));
  // t[14], just past the field's 14 units, reads 0.
  EXPECT_EQ(t[14], 0);
}

TEST(StreamInfoRecord, LongBodyIsCopiedUpTo512Bytes) {
  std::vector<uint8_t> body(2000, 0x5A);
  StreamInfoCopy copy;
  StoreStreamInfo(body.data(), body.size(), copy);
  EXPECT_EQ(copy.bytes[511], 0x5A);
  StoreStreamInfo(body.data(), 10, copy);
  EXPECT_EQ(copy.bytes[9], 0x5A);
  // Storing 10 bytes after storing 2000 leaves zeros beyond them, so a shorter body does not keep
  // the tail of an earlier one.
  EXPECT_EQ(copy.bytes[10], 0);
}

TEST(ParameterSets, TakenOncePerConnection) {
  const auto sps = Hex("67 42 C0 1E 8C 8D 40 B0 4B 20");
  const auto pps = Hex("68 CE 3C 80");
  StreamInfoFields f;
  f.configRecord = SetUpRecord({sps, pps, Hex("06 05 01 02 03")});
  ParameterSets sets;
  sets.Load(CopyOf(f));
  // Load before BeginConnection is ignored.
  EXPECT_EQ(sets.Length(), 0u);  // not pending before a connection is set up

  sets.BeginConnection();
  sets.Load(CopyOf(f));
  EXPECT_FALSE(sets.IsPending());
  // 22 bytes are two start codes plus 10 and 4 unit bytes; the third unit is dropped.
  ASSERT_EQ(sets.Length(), 22u);
  EXPECT_EQ(ToHex(sets.Data(), 22), "00 00 00 01 67 42 C0 1E 8C 8D 40 B0 4B 20 00 00 00 01 68 CE 3C 80");

  StreamInfoFields other;
  other.configRecord = SetUpRecord({Hex("67 64 00 28"), pps});
  sets.Load(CopyOf(other));  // a later record of the same connection changes nothing
  EXPECT_EQ(sets.Length(), 22u);

  sets.EndConnection();
  sets.BeginConnection();
  sets.Load(CopyOf(other));
  // A new connection takes the other record: 4 + 4 + 4 + 4 = 16 bytes.
  EXPECT_EQ(sets.Length(), 16u);
}

TEST(ParameterSets, RefusesWhatDoesNotFit) {
  struct Case {
    const char* name;
    std::function<void(StreamInfoCopy&)> spoil;
  } cases[] = {
      {"five config words are shorter than a header", [](StreamInfoCopy& c) { WriteU32LE(c.bytes.data() + 180, 5); }},
      {"config words reach past the copy", [](StreamInfoCopy& c) { WriteU32LE(c.bytes.data() + 180, 90); }},
      {"huge config words", [](StreamInfoCopy& c) { WriteU32LE(c.bytes.data() + 180, 0xFFFFFFFFu); }},
  };
  // Byte 180 holds the set-up record's length in 32-bit words, little-endian, and the record
  // starts at byte 184. So 5 words are 20 bytes, under the 24-byte inline header, while 90 words
  // run to 184 + 360 = 544, past the 512 bytes copied.
  StreamInfoFields f;
  f.configRecord = SetUpRecord({Hex("67 42 C0 1E"), Hex("68 CE 3C 80")});
  for (const Case& c : cases) {
    ParameterSets sets;
    sets.BeginConnection();
    StreamInfoCopy copy = CopyOf(f);
    c.spoil(copy);
    sets.Load(copy);
    EXPECT_EQ(sets.Length(), 0u) << c.name;
  }

  // Parameter sets of 97 bytes in start-code form do not fit the 96-byte buffer; a record
  // this large is built by hand because it overlaps the titles.
  std::vector<uint8_t> bigSps(93, 0x67);
  const auto big = SetUpRecord({bigSps});
  StreamInfoCopy copy;
  std::copy(big.begin(), big.end(), copy.bytes.begin() + 184);
  // The record is 24 + 4 + 93 = 121 bytes, rounded up to 31 words.
  WriteU32LE(copy.bytes.data() + 180, static_cast<uint32_t>((big.size() + 3) / 4));
  ParameterSets sets;
  sets.BeginConnection();
  sets.Load(copy);
  // The whole set is refused rather than cut to fit.
  EXPECT_EQ(sets.Length(), 0u);
}

}  // namespace
}  // namespace orvix
