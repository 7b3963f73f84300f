// Search and playback: the nearest recorded moment, playback of the moment asked for, the
// go-ahead window, the gap, a group change and the end of the recording.

#include <gtest/gtest.h>

#include "wire/error_codes.h"
#include "wire/message_ids.h"
#include "wire/packed_date_time.h"
#include "wire/response_bodies.h"
#include "tests/tools/support/running_recorder.h"
#include "tests/tools/support/stream_capture.h"
#include "tools/recorder/recorder_time.h"

namespace orvix::test {
namespace {

using namespace std::chrono_literals;
using recorder::PackSeconds;

// Packs a Unix-seconds moment into the wire date and time pair and wraps it in a search request,
// so tests can ask for any second directly.
Request SearchFor(int64_t seconds) {
  const auto at = PackSeconds(seconds);
  return BuildSearchTimeRequest(at.date, at.time);
}

// Returns nullopt for any message that is not a search result or whose body has a different
// length; otherwise copies the body into a fixed-size buffer, because ParseSearchResult reads
// exactly kSearchResultBodySize bytes from a plain array.
std::optional<SearchResult> ParseResult(const Message& m) {
  if (m.id() != RSP_SEARCH_RESULT || m.body.size() != kSearchResultBodySize) return std::nullopt;
  uint8_t body[kSearchResultBodySize];
  std::copy(m.body.begin(), m.body.end(), body);
  return ParseSearchResult(body);
}

class Playback : public testing::Test {
 protected:
  // Replaces any earlier recorder with one that keeps `days` of recording and lets `window` groups
  // run ahead of the go-aheads, then connects and logs in; recording() and the client helpers need
  // this to have run first.
  void StartRecorder(double days, uint32_t window = 1) {
    auto options = TestOptions();
    options.recordingDays = days;
    options.windowGops = window;
    recorder_ = std::make_unique<RunningRecorder>(options);
    ASSERT_TRUE(client_.Connect(recorder_->port()));
    ASSERT_TRUE(client_.LogIn());
  }
  const recorder::Recording& recording() const { return recorder_->recording(); }

  // Sends one search and expects its single reply to be a search result; on any failure the
  // expectations are recorded and a default SearchResult comes back, so the test goes on and
  // reports the failure.
  SearchResult Search(int64_t seconds) {
    EXPECT_TRUE(client_.Send(SearchFor(seconds)));
    auto m = client_.Read();
    EXPECT_TRUE(m);
    auto found = m ? ParseResult(*m) : std::nullopt;
    EXPECT_TRUE(found);
    return found.value_or(SearchResult{});
  }

  // Starts playback at a moment a search returned, for channel group `group`; the recorder must
  // answer with an ACK whose first word echoes REQ_PLAY_START.
  void Play(const SearchResult& found, int group) {
    ASSERT_TRUE(client_.Send(BuildPlayStartRequest(found, group)));
    auto ack = client_.Read();
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->id(), ACK);
    EXPECT_EQ(FirstWord(*ack), REQ_PLAY_START);
  }

  // Captures up to `records` video records within 2000 ms, handing CaptureStream a callback that
  // sends a go-ahead acknowledgement, so playback is not held back by the window.
  Capture PlayWithGoAheads(size_t records) {
    return CaptureStream(client_, decoder_, records, 2000ms, [this] { client_.Send(BuildGoAheadAck()); });
  }

  std::unique_ptr<RunningRecorder> recorder_;
  RecorderClient client_;
  ClientDecoder decoder_;
};

TEST_F(Playback, SearchFindsTheNearestRecordedMomentOrReportsNoData) {
  StartRecorder(2.0);
  const auto& r = recording();
  const int64_t inside = r.First() + 3600;
  // A second inside the recording is found as itself: echoA carries that second, and the packed
  // date and time match it.
  EXPECT_EQ(Search(inside).echoA, static_cast<uint32_t>(inside));
  const SearchResult found = Search(inside);
  EXPECT_EQ(found.date, PackSeconds(inside).date);
  EXPECT_EQ(found.time, PackSeconds(inside).time);
  // A second inside the gap goes to the nearer edge: one second after GapStart gives GapStart - 1,
  // the last recorded second before the gap, and one second before GapEnd gives GapEnd.
  EXPECT_EQ(Search(r.GapStart() + 1).echoA, static_cast<uint32_t>(r.GapStart() - 1));
  EXPECT_EQ(Search(r.GapEnd() - 1).echoA, static_cast<uint32_t>(r.GapEnd()));

  // Before the first second, a day past the last, month 13 and April 31 all get RSP_ERROR with
  // kErrCodecNoData, not a search result.
  const Request outside[] = {SearchFor(r.First() - 1), SearchFor(r.LastAt(recorder::NowSeconds()) + 86400),
                             BuildSearchTimeRequest(PackDate(2026, 13, 1), PackTime(0, 0, 0)),
                             BuildSearchTimeRequest(PackDate(2026, 4, 31), PackTime(0, 0, 0))};
  for (const Request& request : outside) {
    ASSERT_TRUE(client_.Send(request));
    auto m = client_.Read();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->id(), RSP_ERROR);
    EXPECT_EQ(FirstWord(*m), kErrCodecNoData);
  }
}

TEST_F(Playback, PlaysTheMomentAskedForWhileGoAheadsCome) {
  StartRecorder(2.0);
  const int64_t moment = recording().First() + 600;
  Play(Search(moment), 1);
  const Capture c = PlayWithGoAheads(35);
  ASSERT_EQ(c.video.size(), 35u);
  // During playback only play-info and play-media messages may arrive: no ACK, NAK or error in
  // between.
  for (const Message& m : c.all) EXPECT_TRUE(m.id() == RSP_PLAY_INFO || m.id() == RSP_PLAY_MEDIA) << m.id();
  EXPECT_EQ(c.video[0].streamInfo.date(), PackSeconds(moment).date);
  EXPECT_EQ(c.video[0].streamInfo.time(), PackSeconds(moment).time);
  // The stream info must name group 1, the group passed to Play.
  EXPECT_EQ(c.video[0].streamInfo.channelGroup(), 1u);
  for (size_t i = 0; i < c.video.size(); ++i) {
    ASSERT_TRUE(c.video[i].frame);
    const auto marker = c.video[i].frame->QuadrantMarker(3);
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->channel, 8u);
    // Pictures are 3003 ticks apart and 90000 ticks make a second, so picture i shows moment +
    // i*3003/90000 with the fraction dropped: picture 29 is at 87087 ticks (still `moment`),
    // picture 30 at 90090 ticks (moment + 1).
    EXPECT_EQ(marker->seconds, static_cast<uint32_t>(moment + static_cast<int64_t>(i) * 3003 / 90000)) << i;
  }
}

TEST_F(Playback, StopsOneWindowPastTheLastGoAheadAndResumesOnTheNext) {
  StartRecorder(2.0);
  Play(Search(recording().First() + 60), 0);
  // No go-aheads: the first group and one more (the window), then nothing.
  Capture c = CaptureStream(client_, decoder_, 1000, 700ms);
  // With no go-ahead, window 1 lets the first group and one more go out: two groups of ten
  // pictures, then nothing within 700 ms, while the connection stays open.
  EXPECT_EQ(c.video.size(), 20u);
  EXPECT_FALSE(client_.closed());
  // One go-ahead: one more group of pictures.
  ASSERT_TRUE(client_.Send(BuildGoAheadAck()));
  c = CaptureStream(client_, decoder_, 1000, 700ms);
  // A single go-ahead releases exactly one further group, and that group opens on a sync point.
  EXPECT_EQ(c.video.size(), 10u);
  ASSERT_FALSE(c.video.empty());
  EXPECT_TRUE(c.video[0].header.sampleFlags & SAMPLE_SYNC_POINT);

  // Stopping is acknowledged and nothing follows, go-ahead or not.
  ASSERT_TRUE(client_.Send(BuildEmptyRequest(REQ_PLAY_STOP)));
  // The go-ahead sent after the stop must not start anything again: only the stop reply arrives,
  // echoing REQ_PLAY_STOP, and then 300 ms of silence.
  ASSERT_TRUE(client_.Send(BuildGoAheadAck()));
  auto stop = client_.Read();
  ASSERT_TRUE(stop);
  EXPECT_EQ(FirstWord(*stop), REQ_PLAY_STOP);
  EXPECT_FALSE(client_.Read(300ms));
}

TEST_F(Playback, ChannelChangeTakesEffectAtTheNextKeyFrame) {
  StartRecorder(2.0);
  Play(Search(recording().First() + 60), 0);
  Capture c = PlayWithGoAheads(3);
  ASSERT_TRUE(client_.Send(BuildPlayChannelRequest(2)));
  // Up to three groups of the old channels may already be under way (two allowed, plus one
  // per go-ahead): the new group starts at the key frame after them.
  c = PlayWithGoAheads(45);
  ASSERT_FALSE(c.video.empty());
  bool acked = false;
  // The ACK for the channel change can arrive among media records, so every captured message is
  // searched for it, not only the first.
  for (const Message& m : c.all) acked |= m.id() == ACK && FirstWord(m) == REQ_PLAY_CHANNEL;
  EXPECT_TRUE(acked);
  const CapturedRecord& last = c.video.back();
  // By the last of the 45 records the new group 2 is playing, and its quadrant 0 marker must show
  // channel 9.
  EXPECT_EQ(last.streamInfo.channelGroup(), 2u);
  ASSERT_TRUE(last.frame);
  const auto marker = last.frame->QuadrantMarker(0);
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->channel, 9u);
}

TEST_F(Playback, SkipsTheGapAndEndsWithEndOfData) {
  StartRecorder(0.0005);  // 43 seconds with a gap of 2 in the middle
  const auto& r = recording();
  // Starting one second before the gap means the 40 records have to run across it.
  Play(Search(r.GapStart() - 1), 0);
  Capture c = PlayWithGoAheads(40);
  ASSERT_EQ(c.video.size(), 40u);
  bool jumped = false;
  for (const auto& record : c.video) {
    const auto marker = record.frame ? record.frame->QuadrantMarker(0) : std::nullopt;
    ASSERT_TRUE(marker);
    // No picture may show a second in the half-open range [GapStart, GapEnd).
    EXPECT_FALSE(marker->seconds >= static_cast<uint32_t>(r.GapStart()) &&
                 marker->seconds < static_cast<uint32_t>(r.GapEnd()));
    // The first picture showing GapEnd is where playback jumps, so it must be a sync point and its
    // stream info must already carry GapEnd's time.
    if (marker->seconds == static_cast<uint32_t>(r.GapEnd()) && !jumped) {
      jumped = true;
      EXPECT_TRUE(record.header.sampleFlags & SAMPLE_SYNC_POINT);
      EXPECT_EQ(record.streamInfo.time(), PackSeconds(r.GapEnd()).time);
    }
  }
  EXPECT_TRUE(jumped);

  // From the last second on, playback runs into the end of the recording.
  ASSERT_TRUE(client_.Send(BuildEmptyRequest(REQ_PLAY_STOP)));
  auto stopped = client_.ReadUntil(ACK);  // records already on their way come first
  ASSERT_TRUE(stopped);
  EXPECT_EQ(FirstWord(*stopped), REQ_PLAY_STOP);
  // Playing from one second before the last recorded second runs into the end well before 1000
  // records; the last captured message must be the end-of-data error, and the connection stays
  // open.
  Play(Search(r.LastAt(recorder::NowSeconds()) - 1), 0);
  c = PlayWithGoAheads(1000);
  ASSERT_FALSE(c.all.empty());
  EXPECT_EQ(c.all.back().id(), RSP_ERROR);
  EXPECT_EQ(FirstWord(c.all.back()), kErrEndOfData);
  EXPECT_FALSE(client_.closed());
}

TEST_F(Playback, PlayStartOutsideTheRecordingOrForABadGroupIsRefused) {
  StartRecorder(2.0);
  // A moment ten seconds before the recording, with echo fields of zero, is refused with a NAK
  // that echoes REQ_PLAY_START.
  SearchResult nowhere{PackSeconds(recording().First() - 10).date, PackSeconds(recording().First() - 10).time, 0, 0};
  ASSERT_TRUE(client_.Send(BuildPlayStartRequest(nowhere, 0)));
  auto nak = client_.Read();
  ASSERT_TRUE(nak);
  EXPECT_EQ(nak->id(), NAK);
  EXPECT_EQ(FirstWord(*nak), REQ_PLAY_START);

  // A moment that is recorded but asks for group 7 is answered differently: RSP_ERROR with
  // kErrInvalidChannel instead of a NAK.
  ASSERT_TRUE(client_.Send(BuildPlayStartRequest(Search(recording().First() + 5), 7)));
  auto error = client_.Read();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->id(), RSP_ERROR);
  EXPECT_EQ(FirstWord(*error), kErrInvalidChannel);
}

}  // namespace
}  // namespace orvix::test
