// The decode thread's go-ahead to the recorder during playback: one at every key frame, sent
// before that key frame's picture, none while paused or live; a key frame whose record sizes
// are refused still gets its go-ahead and restarts the pacing. And each picture carries the
// stream time of its own record, not the newest one the receive thread has seen.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "media/decode_thread.h"
#include "tests/integration/encoded_stream.h"
#include "tools/headless/event_pump.h"
#include "wire/byte_order.h"
#include "wire/message_ids.h"
#include "wire/packet_header.h"

namespace orvix::test {
namespace {

using std::chrono::milliseconds;

// What the decode thread did, in order: "G" for a go-ahead sent, "P" for a picture shown.
class EventLine : public RequestSender, public FramePresenter {
 public:
  bool Send(const Request& r) override {
    const bool goAhead = r.size == kPacketHeaderSize + 4 && ReadU16LE(r.data() + 4) == ACK &&
                         ReadU16LE(r.data() + kPacketHeaderSize) == kGoAheadAckedId;
    Add(goAhead ? "G" : "?");
    return true;
  }
  void Present(const ComposedFrame&, const DateTimeRecord& shownTime) override {
    std::lock_guard guard(lock_);
    line_ += "P";
    shownTimes_.push_back(shownTime);
  }
  std::string Line() const {
    std::lock_guard guard(lock_);
    return line_;
  }
  std::vector<DateTimeRecord> ShownTimes() const {
    std::lock_guard guard(lock_);
    return shownTimes_;
  }

 private:
  void Add(const char* what) {
    std::lock_guard guard(lock_);
    line_ += what;
  }
  mutable std::mutex lock_;
  std::string line_;
  std::vector<DateTimeRecord> shownTimes_;
};

struct Player {
  RecordQueue records;
  AutoResetEvent event;
  StreamState state;
  ParameterSets sets;
  RecorderClock clock;
  EventLine events;
  DecodeThread thread{{records, event, state, sets, clock, events}};
  EncodedStream stream{352, 240, kFrameTicksNtsc};
  uint64_t queued = 0;

  Player(uint32_t mode, bool playing) {
    state.streamMode = mode;
    state.playbackRunning = playing;
    stream.LoadInto(sets);
    thread.SetPresenter(&events);
    thread.Start();
  }
  ~Player() { thread.Stop(); }

  void Queue(const std::vector<uint8_t>& record, const DateTimeRecord& streamTime = {}) {
    ASSERT_TRUE(records.Push(static_cast<uint32_t>(record.size()), streamTime));
    ASSERT_TRUE(records.Fill(record.data(), static_cast<uint32_t>(record.size())));
    ++queued;
    event.Set();
  }
  void QueueGroup(int frames) {
    for (int i = 0; i < frames; ++i) Queue(stream.Next(i == 0));
  }
  // True once every record queued so far has been handled to its end: a last record that is
  // not a media record at all is taken only after the one before it is done.
  bool Drained() {
    Queue(std::vector<uint8_t>(32, 0xEE));
    return PumpUntil([&] { return thread.Totals().records >= queued; }, milliseconds(10000));
  }
};

TEST(GoAhead, OneAtEveryKeyFrameBeforeItsPictureWhilePlayingNoneOtherwise) {
  struct Case {
    const char* what;
    uint32_t mode;
    bool playing;
    const char* expected;
  };
  const std::string group = "PPPPPPPPPP";
  const std::string playing = "G" + group + "G" + group + "G" + group;
  const std::string silent = group + group + group;
  const Case cases[] = {
      {"playing", kStreamSearch, true, playing.c_str()},
      {"paused", kStreamSearch, false, silent.c_str()},
      {"live", kStreamLive, false, silent.c_str()},
      // Live after playback: the playing flag alone does not make a go-ahead.
      {"live, playing flag left set", kStreamLive, true, silent.c_str()},
  };
  for (const Case& c : cases) {
    Player p(c.mode, c.playing);
    for (int g = 0; g < 3; ++g) p.QueueGroup(10);
    ASSERT_TRUE(p.Drained()) << c.what;
    const std::string line = p.events.Line();
    EXPECT_EQ(line, c.expected) << c.what;
    EXPECT_EQ(p.thread.Totals().goAheads, static_cast<uint64_t>(std::count(line.begin(), line.end(), 'G'))) << c.what;
  }
}

// A record's sizes are refused when boxSize is below the 24-byte header, when the payload it
// declares runs past its end, or when a header without BOX_INLINE does not fit. Its tag, stream
// type, sample flags and time stamp lie in its first 24 bytes whatever the sizes say: a video
// key frame among them is owed its go-ahead. A record too short for those 24 bytes, another
// tag, another stream type or a picture that is not a key frame owes nothing.
TEST(GoAhead, AKeyFrameWithRefusedSizesIsStillOwedItsGoAhead) {
  struct Case {
    const char* what;
    bool owed;
    std::vector<uint8_t> (*make)(std::vector<uint8_t> key);
  };
  const Case cases[] = {
      {"boxSize 8", true,
       [](std::vector<uint8_t> r) {
         WriteU32BE(r.data(), 8);
         return r;
       }},
      {"boxSize 0", true,
       [](std::vector<uint8_t> r) {
         WriteU32BE(r.data(), 0);
         return r;
       }},
      {"payload past the end", true,
       [](std::vector<uint8_t> r) {
         WriteU32BE(r.data(), static_cast<uint32_t>(r.size() + 100));
         return r;
       }},
      {"no BOX_INLINE, 28 bytes", true,
       [](std::vector<uint8_t> r) {
         r.resize(28);
         r[11] = 0;
         return r;
       }},
      {"only the 24 fixed bytes", true,
       [](std::vector<uint8_t> r) {
         r.resize(24);
         WriteU32BE(r.data(), 20);
         return r;
       }},
      {"23 bytes: no time stamp", false,
       [](std::vector<uint8_t> r) {
         r.resize(23);
         return r;
       }},
      {"12 bytes", false,
       [](std::vector<uint8_t> r) {
         r.resize(12);
         return r;
       }},
      {"not qbox", false,
       [](std::vector<uint8_t> r) {
         WriteU32BE(r.data(), 8);
         r[4] = 'Q';
         return r;
       }},
      {"not a key frame", false,
       [](std::vector<uint8_t> r) {
         WriteU32BE(r.data(), 8);
         r[19] = 0;
         return r;
       }},
      {"audio with the key-frame flag", false,
       [](std::vector<uint8_t> r) {
         WriteU32BE(r.data(), 8);
         WriteU16BE(r.data() + 12, kStreamTypeAudio);
         return r;
       }},
  };
  const std::string group = "PPPPP";
  for (const Case& c : cases) {
    Player p(kStreamSearch, true);
    p.QueueGroup(5);
    p.Queue(c.make(p.stream.Next(true)));
    p.QueueGroup(5);
    ASSERT_TRUE(p.Drained()) << c.what;
    // The refused record shows no picture; the group after it decodes from its own key frame.
    const std::string expected = "G" + group + (c.owed ? "G" : "") + "G" + group;
    EXPECT_EQ(p.events.Line(), expected) << c.what;
  }
}

// A refused key frame restarts the pacing as a key frame does. Without that, the group after it
// would be paced from the key frame before the pause, long past, and would run through at once.
TEST(GoAhead, AKeyFrameWithRefusedSizesRestartsThePacing) {
  Player p(kStreamSearch, true);
  p.QueueGroup(5);
  ASSERT_TRUE(p.Drained());
  PumpFor(milliseconds(1000));  // paused, then played on

  auto key = p.stream.Next(true);
  WriteU32BE(key.data(), 8);
  const uint64_t before = p.thread.Totals().records;
  p.Queue(key);
  for (int i = 0; i < 9; ++i) p.Queue(p.stream.Next(false));
  auto firstTaken = std::chrono::steady_clock::now();
  ASSERT_TRUE(PumpUntil([&] { return p.thread.Totals().records > before; }, milliseconds(5000),
                        std::chrono::microseconds(200)));
  firstTaken = std::chrono::steady_clock::now();
  ASSERT_TRUE(p.Drained());
  const auto took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - firstTaken);
  // Nine records after the key frame at 33 ms each: about 300 ms, not a burst.
  EXPECT_GE(took.count(), 200) << "the group after a refused key frame was not paced";
  EXPECT_EQ(p.thread.Totals().goAheads, 2u);
}

// In playback the receive thread runs groups ahead of the picture shown, taking their
// stream-info records as they come: each picture must still show the time of its own record.
TEST(ShownTime, EachPictureShowsTheStreamTimeItsRecordCameWith) {
  Player p(kStreamSearch, true);
  std::vector<DateTimeRecord> times;
  for (int g = 0; g < 3; ++g) {
    DateTimeRecord t{};
    t.year = 2009;
    t.month = 11;
    t.day = 1;
    t.hour = 6;
    t.minute = 30;
    t.second = static_cast<uint16_t>(g);
    for (int i = 0; i < 4; ++i) {
      p.Queue(p.stream.Next(i == 0), t);
      times.push_back(t);
    }
  }
  ASSERT_TRUE(p.Drained());
  const std::vector<DateTimeRecord> shown = p.events.ShownTimes();
  ASSERT_EQ(shown.size(), times.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].second, times[i].second) << "picture " << i;
    EXPECT_EQ(shown[i].hour, 6) << "picture " << i;
    EXPECT_EQ(shown[i].dayOfWeek, 0) << "2009-11-01 is a Sunday";
  }
}

}  // namespace
}  // namespace orvix::test
