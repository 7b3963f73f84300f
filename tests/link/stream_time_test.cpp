// Each queued media record takes along the stream time in force when it came: the date and
// time of the stream-info record in front of it. A later stream-info record, taken while
// earlier records still wait for the decode thread, changes only the records after it.

#include <gtest/gtest.h>

#include "wire/message_ids.h"
#include "wire/packed_date_time.h"
#include "wire/media_record.h"
#include "tests/support/hex.h"
#include "tests/support/link_fixture.h"

namespace orvix {
namespace {

using test::DispatcherFixture;
using test::Hex;
using test::Message;

std::vector<uint8_t> VideoRecord(bool key) {
  std::vector<uint8_t> payload, record;
  const auto unit = Hex("65 88 84 21 A0");
  AppendLengthPrefixedUnit(payload, unit.data(), unit.size());
  WriteMediaRecord({kStreamTypeVideo, 0, key ? SAMPLE_SYNC_POINT : 0u, 3003, true}, payload.data(), payload.size(),
                   record);
  return record;
}

std::vector<uint8_t> StreamInfo(uint32_t date, uint32_t time) {
  StreamInfoFields f;
  f.date = date;
  f.time = time;
  return BuildStreamInfoRecord(f);
}

DateTimeRecord At(uint16_t hour, uint16_t minute, uint16_t second) {
  DateTimeRecord t{};
  UnpackDateTime(PackDate(2009, 11, 1), PackTime(hour, minute, second), t);
  return t;
}

TEST(StreamTime, EachRecordKeepsTheTimeOfTheStreamInfoInFrontOfIt) {
  DispatcherFixture f;
  const uint32_t day = PackDate(2009, 11, 1);
  // Played ahead: two groups arrive before the decode thread takes the first record.
  f.Feed(Message(RSP_PLAY_INFO, StreamInfo(day, PackTime(6, 30, 0))));
  f.Feed(Message(RSP_PLAY_MEDIA, VideoRecord(true)));
  f.Feed(Message(RSP_PLAY_MEDIA, VideoRecord(false)));
  f.Feed(Message(RSP_PLAY_INFO, StreamInfo(day, PackTime(6, 30, 1))));  // a new second, mid-group
  f.Feed(Message(RSP_PLAY_MEDIA, VideoRecord(false)));
  f.Feed(Message(RSP_PLAY_INFO, std::vector<uint8_t>(64, 0)));  // no magic: the time stays
  f.Feed(Message(RSP_PLAY_MEDIA, VideoRecord(true)));
  f.Drain();
  EXPECT_EQ(f.dispatcher.StreamTime(), At(6, 30, 1));

  const DateTimeRecord expected[] = {At(6, 30, 0), At(6, 30, 0), At(6, 30, 1), At(6, 30, 1)};
  std::vector<uint8_t> out(4096);
  for (const DateTimeRecord& want : expected) {
    uint32_t length = 0;
    DateTimeRecord streamTime{};
    ASSERT_TRUE(f.records.Pop(out.data(), out.size(), length, &streamTime));
    EXPECT_EQ(streamTime, want);
  }
  EXPECT_TRUE(f.records.IsEmpty());
}

}  // namespace
}  // namespace orvix
