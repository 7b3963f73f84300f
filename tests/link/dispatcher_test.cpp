#include "link/dispatcher.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "wire/error_codes.h"
#include "wire/message_ids.h"
#include "wire/packed_date_time.h"
#include "wire/requests.h"
#include "wire/media_record.h"
#include "tests/support/hex.h"
#include "tests/support/link_fixture.h"

namespace orvix {
namespace {

using test::DispatcherFixture;
using test::Hex;
using test::Message;
using test::ToHex;

std::vector<uint8_t> U16Body(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8), 0, 0}; }

std::vector<uint8_t> VideoRecord(uint32_t flags, uint16_t type = kStreamTypeVideo, size_t units = 1) {
  std::vector<uint8_t> payload, record;
  const auto unit = Hex("65 88 84 21 A0");
  for (size_t i = 0; i < units; ++i) AppendLengthPrefixedUnit(payload, unit.data(), unit.size());
  WriteMediaRecord({type, 0, flags, 3003, true}, payload.data(), payload.size(), record);
  return record;
}

std::vector<uint8_t> StreamInfo(uint32_t group, uint32_t date, uint32_t time) {
  StreamInfoFields f;
  f.channelGroup = group;
  f.date = date;
  f.time = time;
  f.titles = {u"Gate", u"Yard", u"Hall", u"Dock"};
  std::vector<uint8_t> payload;
  const auto sps = Hex("67 42 C0 1E 8C 8D 40"), pps = Hex("68 CE 3C 80");
  AppendLengthPrefixedUnit(payload, sps.data(), sps.size());
  AppendLengthPrefixedUnit(payload, pps.data(), pps.size());
  WriteMediaRecord({kStreamTypeVideo, 0, SAMPLE_CONFIG, 0, true}, payload.data(), payload.size(), f.configRecord);
  return BuildStreamInfoRecord(f);
}

std::vector<uint8_t> TimeInfoBody(int32_t zone) {
  TimeInfo t;
  t.zoneOffset = static_cast<uint32_t>(zone);
  uint8_t body[kTimeInfoBodySize];
  WriteTimeInfo(t, body);
  return {body, body + sizeof body};
}

std::vector<uint8_t> DeviceInfoBody(uint32_t channels, uint32_t standard) {
  uint8_t body[kDeviceInfoBodySize];
  WriteDeviceInfo({channels, standard}, body);
  return {body, body + sizeof body};
}

TEST(Dispatcher, LoginChainToFirstQueuedRecord) {
  DispatcherFixture f;
  f.Feed(Message(ACK, U16Body(REQ_LOGIN)));
  f.Drain();
  EXPECT_EQ(f.events.Lines(), std::vector<std::string>{"LoginAccepted"});
  EXPECT_EQ(f.sender.SentIds(), std::vector<uint16_t>{REQ_TIME_INFO});

  f.Feed(Message(RSP_TIME_INFO, TimeInfoBody(540)));
  f.Drain();
  EXPECT_EQ(f.clock.Snapshot().zoneOffset, 540);
  EXPECT_EQ(f.sender.SentIds().back(), REQ_DEVICE_INFO);

  f.Feed(Message(RSP_DEVICE_INFO, DeviceInfoBody(8, 1)));
  f.Drain();
  EXPECT_EQ(f.events.Lines().back(), "DeviceKnown 8 PAL");
  EXPECT_EQ(f.state.channelCount, 8);
  EXPECT_EQ(f.state.frameTicks, kFrameTicksPal);
  EXPECT_EQ(ToHex(f.sender.Sent().back()), "01 00 01 00 84 00 14 00 04 00 00 00 00 00 00 00 00 00 00 00 00 00 0F 00");

  f.Feed(Message(RSP_LIVE_INFO, StreamInfo(1, PackDate(2009, 3, 7), PackTime(13, 45, 9))));
  f.Feed(Message(RSP_LIVE_MEDIA, VideoRecord(SAMPLE_SYNC_POINT)));
  f.Drain();
  ASSERT_EQ(f.events.Of<link_event::TitlesKnown>().size(), 1u);
  EXPECT_EQ(f.events.Of<link_event::TitlesKnown>()[0].group, 1u);
  EXPECT_EQ(std::u16string(f.events.Of<link_event::TitlesKnown>()[0].titles[3].data()), u"Dock");
  EXPECT_EQ(std::u16string(f.dispatcher.TitlesOfGroup(1)[0].data()), u"Gate");
  const DateTimeRecord t = f.dispatcher.StreamTime();
  EXPECT_EQ(t.year, 2009);
  EXPECT_EQ(t.second, 9);
  EXPECT_EQ(f.parameterSets.Length(), 19u);
  EXPECT_EQ(f.records.Count(), 1u);
  EXPECT_TRUE(f.recordsReady.WaitFor(std::chrono::milliseconds(0)));
  EXPECT_FALSE(f.dispatcher.IsBodyPending());
}

// The login chain asks for the group it was given: after a reconnect, the group that was shown.
TEST(Dispatcher, LoginChainAsksForItsLiveGroup) {
  for (uint32_t group : {0u, 2u, 3u}) {
    DispatcherFixture f;
    f.dispatcher.BeginConnection(group);
    f.Feed(Message(RSP_DEVICE_INFO, DeviceInfoBody(16, 0)));
    f.Drain();
    const Request expected = BuildLiveStartRequest(static_cast<int>(group));
    EXPECT_EQ(f.sender.Sent().back(), std::vector<uint8_t>(expected.data(), expected.data() + expected.size)) << group;
  }
}

// Every error is reported with its code, whose text the operator sees. Before the login is
// accepted an error is the recorder refusing the login; on a logged-in link it is a recorder
// error. A body cut short reads its missing bytes as zero, and the message after it is still
// framed.
TEST(Dispatcher, RecorderErrorsAreReportedByCode) {
  struct Case {
    std::vector<uint8_t> body;
    std::string text;
  } cases[] = {
      {U16Body(1), "ERR UNAUTH CONN."},   {U16Body(2), "ERR UNKNOWN USER."},    {U16Body(3), "ERR WRONG PASSWORD."},
      {U16Body(4), "ERR CONNECTION FULL."}, {U16Body(5), "ERR NVALID CHANNEL."}, {U16Body(6), "ERR UPDATE ERROR."},
      {U16Body(7), "end of data."},       {U16Body(8), "ERR CODEC NODATA"},     {U16Body(255), "ERR UNKNWON."},
      {U16Body(42), "ERR UNKNWON."},      {{}, "ERR UNKNWON."},                 {{3}, "ERR WRONG PASSWORD."},
      {{8}, "ERR CODEC NODATA"},          {{0}, "ERR UNKNWON."},
  };
  for (const Case& c : cases) {
    for (bool loggedIn : {false, true}) {
      SCOPED_TRACE(c.text + " in a body of " + std::to_string(c.body.size()) + (loggedIn ? ", logged in" : ""));
      DispatcherFixture f;
      if (loggedIn) f.Feed(Message(ACK, U16Body(REQ_LOGIN)));
      f.Feed(Message(RSP_ERROR, c.body));
      f.Feed(Message(NAK, U16Body(REQ_PLAY_START)));
      f.Drain();
      std::optional<uint16_t> code;
      if (loggedIn) {
        ASSERT_EQ(f.events.Of<link_event::RecorderError>().size(), 1u);
        EXPECT_TRUE(f.events.Of<link_event::LoginRefused>().empty());
        code = f.events.Of<link_event::RecorderError>()[0].code;
        EXPECT_EQ(f.events.Lines(), (std::vector<std::string>{"LoginAccepted", "RecorderError " + std::to_string(*code),
                                                               "PlayRefused"}));
      } else {
        ASSERT_EQ(f.events.Of<link_event::LoginRefused>().size(), 1u);
        EXPECT_TRUE(f.events.Of<link_event::RecorderError>().empty());
        code = f.events.Of<link_event::LoginRefused>()[0].errorCode;
        ASSERT_TRUE(code);
        EXPECT_EQ(f.events.Lines(), (std::vector<std::string>{"LoginRefused " + std::to_string(*code), "PlayRefused"}));
      }
      EXPECT_EQ(ErrorCodeText(*code), c.text);
    }
  }
}

TEST(Dispatcher, AcknowledgementsAndRefusals) {
  struct Case {
    uint16_t id, subject;
    std::vector<std::string> events;
  } cases[] = {
      {NAK, REQ_LOGIN, {"LoginRefused"}},  // the link is given up, with no box of its own
      {NAK, REQ_PLAY_START, {"PlayRefused"}},
      {NAK, REQ_LIVE_START, {}},
      {ACK, REQ_KEEP_ALIVE, {}},
      {ACK, REQ_PLAY_START, {}},
  };
  for (const Case& c : cases) {
    DispatcherFixture f;
    f.Feed(Message(c.id, U16Body(c.subject)));
    f.Drain();
    EXPECT_EQ(f.events.Lines(), c.events) << c.id << "/" << c.subject;
    EXPECT_TRUE(f.sender.Sent().empty());
    EXPECT_EQ(f.bytes.Held(), 0u);
  }
}

TEST(Dispatcher, WrongMarksEmptyTheQueue) {
  DispatcherFixture f;
  auto bad = Message(ACK, U16Body(REQ_LOGIN));
  bad[0] = 2;
  f.Feed(bad);
  f.Feed(Message(ACK, U16Body(REQ_LOGIN)));  // complete, but buffered behind the bad header
  EXPECT_FALSE(f.dispatcher.Step());
  EXPECT_EQ(f.bytes.Held(), 0u);
  EXPECT_TRUE(f.events.Events().empty());

  // Parsing starts again with the next bytes; a header length other than 20 is accepted.
  auto next = Message(ACK, U16Body(REQ_LOGIN));
  next[6] = 32;
  f.Feed(next);
  f.Drain();
  EXPECT_EQ(f.events.Lines(), std::vector<std::string>{"LoginAccepted"});
}

TEST(Dispatcher, MediaChecksAndTheSyncPointRule) {
  struct Case {
    const char* name;
    std::vector<uint8_t> record;
    bool queued;
  } cases[] = {
      {"video key frame", VideoRecord(SAMPLE_SYNC_POINT), true},
      {"video frame", VideoRecord(0), true},
      {"audio is admitted", VideoRecord(0, kStreamTypeAudio), true},
      {"other stream types are not", VideoRecord(0, 3), false},
      {"tag qbix", [] { auto r = VideoRecord(0); r[6] = 'i'; return r; }(), false},
      {"tag Qbox", [] { auto r = VideoRecord(0); r[4] = 'Q'; return r; }(), false},
  };
  for (const Case& c : cases) {
    DispatcherFixture f;
    f.Feed(Message(RSP_PLAY_MEDIA, c.record));
    f.Drain();
    EXPECT_EQ(f.records.Count(), c.queued ? 1u : 0u) << c.name;
    EXPECT_EQ(f.recordsReady.WaitFor(std::chrono::milliseconds(0)), c.queued) << c.name;
  }

  DispatcherFixture f;
  for (uint32_t i = 0; i < RecordQueue::kSlotCount - 1; ++i) f.Feed(Message(RSP_LIVE_MEDIA, VideoRecord(0)));
  f.Drain();
  ASSERT_EQ(f.records.Count(), 899u);
  f.Feed(Message(RSP_LIVE_MEDIA, VideoRecord(0)));  // refused: the queue is full
  f.Drain();
  EXPECT_TRUE(f.dispatcher.IsWaitingForKeyFrame());
  f.records.Clear();
  f.Feed(Message(RSP_LIVE_MEDIA, VideoRecord(0)));  // dropped: not a key frame
  f.Feed(Message(RSP_LIVE_MEDIA, VideoRecord(0, kStreamTypeAudio)));  // audio goes on
  f.Drain();
  EXPECT_EQ(f.records.Count(), 1u);
  EXPECT_TRUE(f.dispatcher.IsWaitingForKeyFrame());
  f.records.Clear();
  f.Feed(Message(RSP_LIVE_MEDIA, VideoRecord(SAMPLE_SYNC_POINT)));
  f.Drain();
  EXPECT_EQ(f.records.Count(), 1u);
  EXPECT_FALSE(f.dispatcher.IsWaitingForKeyFrame());

  // An empty media message is dropped and the stream goes on.
  f.Feed(Message(RSP_LIVE_MEDIA, {}));
  f.Feed(Message(RSP_LIVE_MEDIA, VideoRecord(0)));
  f.Drain();
  EXPECT_EQ(f.records.Count(), 2u);
}

TEST(Dispatcher, RecordRangeAndSearchResult) {
  DispatcherFixture f;
  uint8_t range[kRecordRangeBodySize];
  WriteRecordRange({PackDate(2026, 12, 9), PackTime(23, 30, 0), PackDate(2026, 12, 11), PackTime(17, 5, 9)}, range);
  f.Feed(Message(RSP_RECORD_RANGE, {range, range + sizeof range}));
  f.Drain();
  ASSERT_EQ(f.events.Of<link_event::RecordRangeKnown>().size(), 1u);
  const RecordRange known = f.events.Of<link_event::RecordRangeKnown>()[0].range;
  EXPECT_EQ(known.firstDate, PackDate(2026, 12, 9));
  EXPECT_EQ(known.firstTime, PackTime(23, 30, 0));
  EXPECT_EQ(known.lastTime, PackTime(17, 5, 9));
  EXPECT_EQ(f.dispatcher.LastRecordRange().lastDate, PackDate(2026, 12, 11));

  uint8_t found[kSearchResultBodySize];
  WriteSearchResult({PackDate(2026, 12, 10), PackTime(8, 0, 0), 7, 9}, found);
  f.Feed(Message(RSP_SEARCH_RESULT, {found, found + sizeof found}));
  f.Drain();
  ASSERT_EQ(f.events.Of<link_event::SearchFound>().size(), 1u);
  EXPECT_EQ(f.events.Of<link_event::SearchFound>()[0].found.time, PackTime(8, 0, 0));
  EXPECT_EQ(f.events.Of<link_event::SearchFound>()[0].found.echoA, 7u);
  EXPECT_EQ(f.dispatcher.LastSearchResult().echoB, 9u);
}

// Titles are reported when the stream's group or its titles change, not at every stream-info
// record (one comes in front of every key frame and every new second); a new connection
// reports them afresh.
TEST(Dispatcher, TitlesAreReportedWhenTheGroupOrTheTitlesChange) {
  DispatcherFixture f;
  for (uint32_t group : {0u, 0u, 0u, 1u, 1u, 0u}) f.Feed(Message(RSP_LIVE_INFO, StreamInfo(group, 0, 0)));
  f.Drain();
  std::vector<uint32_t> groups;
  for (const auto& t : f.events.Of<link_event::TitlesKnown>()) groups.push_back(t.group);
  EXPECT_EQ(groups, (std::vector<uint32_t>{0, 1, 0}));
  EXPECT_EQ(f.records.Count(), 0u);

  f.dispatcher.BeginConnection();
  f.Feed(Message(RSP_LIVE_INFO, StreamInfo(0, 0, 0)));
  f.Drain();
  EXPECT_EQ(f.events.Of<link_event::TitlesKnown>().size(), 4u);
}

TEST(Dispatcher, StreamInfoOfGroupFourAndWithoutMagic) {
  DispatcherFixture f;
  f.Feed(Message(RSP_LIVE_INFO, StreamInfo(4, PackDate(2020, 1, 2), PackTime(3, 4, 5))));
  f.Drain();
  EXPECT_EQ(f.dispatcher.StreamTime().year, 2020);
  EXPECT_TRUE(f.events.Of<link_event::TitlesKnown>().empty());  // no titles for a group that does not exist
  EXPECT_EQ(f.parameterSets.Length(), 19u);

  auto noMagic = StreamInfo(0, PackDate(2021, 1, 1), 0);
  noMagic[0] = 'X';
  f.Feed(Message(RSP_PLAY_INFO, noMagic));
  f.Drain();
  EXPECT_EQ(f.dispatcher.StreamTime().year, 2020);
}

TEST(Dispatcher, FixedSizeBodiesAreTakenAtTheirSize) {
  // A device-info message that declares 60 bytes still gives exactly 52: the 8 bytes left
  // over are read as the next header and fail its marks.
  DispatcherFixture f;
  auto body = DeviceInfoBody(16, 0);
  body.resize(60, 0xEE);
  f.Feed(Message(RSP_DEVICE_INFO, body));
  f.Feed(Message(ACK, U16Body(REQ_LOGIN)));
  f.Drain();
  EXPECT_EQ(f.events.Lines(), std::vector<std::string>{"DeviceKnown 16 NTSC"});  // the ACK went with the flushed bytes
}

TEST(Dispatcher, OversizeAndUnknownBodiesKeepTheLinkSound) {
  DispatcherFixture f;
  // An error body longer than the 40 bytes kept: the rest is consumed, framing stays intact.
  auto longError = U16Body(kErrWrongPassword);
  longError.resize(300, 0x77);
  f.Feed(Message(RSP_ERROR, longError));
  f.Feed(Message(999, Hex("AA*64")));  // not a message of ours: its body is skipped
  f.Feed(Message(ACK, U16Body(REQ_LOGIN)));
  f.Drain();
  EXPECT_EQ(f.events.Lines(), (std::vector<std::string>{"LoginRefused 3", "LoginAccepted"}));

  // A body that could never fit any buffer is a lost link, not an endless wait.
  f.Feed(Message(RSP_LIVE_MEDIA, Hex("00*16"), 0x7FFFFFFF));
  f.Drain();
  EXPECT_EQ(f.events.Lines().back(), "LinkLost the stream could not be framed");
  EXPECT_EQ(f.bytes.Held(), 0u);
  EXPECT_FALSE(f.dispatcher.IsBodyPending());
}

// One scripted stream fed in pieces of every size gives the same outcome as fed whole: a
// header or body cut at any byte waits for the rest.
TEST(Dispatcher, StreamCutAtEveryByteBoundary) {
  std::vector<uint8_t> script;
  auto add = [&](const std::vector<uint8_t>& m) { script.insert(script.end(), m.begin(), m.end()); };
  add(Message(ACK, U16Body(REQ_LOGIN)));
  add(Message(RSP_TIME_INFO, TimeInfoBody(-300)));
  add(Message(RSP_DEVICE_INFO, DeviceInfoBody(4, 0)));
  add(Message(RSP_LIVE_INFO, StreamInfo(0, PackDate(2026, 7, 1), PackTime(12, 0, 0))));
  add(Message(RSP_LIVE_MEDIA, VideoRecord(SAMPLE_SYNC_POINT, kStreamTypeVideo, 3)));
  add(Message(RSP_ERROR, U16Body(kErrEndOfData)));
  add(Message(RSP_LIVE_MEDIA, VideoRecord(0, kStreamTypeVideo, 2)));

  auto outcome = [](DispatcherFixture& f) {
    std::ostringstream s;
    for (const auto& r : f.sender.Sent()) s << ToHex(r) << '|';
    for (const auto& e : f.events.Lines()) s << e << '|';
    s << f.records.Count() << '|' << f.parameterSets.Length() << '|' << f.dispatcher.StreamTime().hour;
    return s.str();
  };
  DispatcherFixture whole;
  whole.Feed(script);
  whole.Drain();
  const std::string expected = outcome(whole);
  ASSERT_EQ(whole.records.Count(), 2u);

  for (size_t piece = 1; piece <= 64; ++piece) {
    DispatcherFixture f;
    for (size_t at = 0; at < script.size(); at += piece) {
      const size_t n = std::min(piece, script.size() - at);
      f.bytes.Append(script.data() + at, static_cast<long>(n));
      f.Drain();
    }
    ASSERT_EQ(outcome(f), expected) << "pieces of " << piece;
  }
}

}  // namespace
}  // namespace orvix
