// Which requests each command of the form puts on the wire, read from the recorder
// simulator's request log: one table walked in order through four connections, from the login
// chain through live, search, playback and back, to Disconnect in each mode and Exit.

#include "link/status_texts.h"
#include "tests/viewer/request_log_fixture.h"
#include "ui/date_stepping.h"
#include "ui/skin_notify_event.h"
#include "wire/packed_date_time.h"

namespace orvix::test {
namespace {

using std::chrono::milliseconds;
using Texts = std::vector<std::string>;

std::string AtText(uint32_t date, uint32_t time) {
  DateTimeRecord r{};
  UnpackDateTime(date, time, r);
  char s[40];
  std::snprintf(s, sizeof s, "%04u-%02u-%02u %02u:%02u:%02u", r.year, r.month, r.day, r.hour, r.minute, r.second);
  return s;
}

// Where a command's requests end in the log.
enum class Span {
  kLinked,      // between a fence sent before the command and one sent after it
  kConnecting,  // from the log's end before Connect to a fence sent once logged in
  kClosing,     // from a fence before the command to the recorder's note that the client closed
};

struct Row {
  const char* command;
  std::function<void()> act;  // the command, with what it waits for before its fence
  Texts expected;             // "{at}" stands for the moment the row's command searched for
  Span span = Span::kLinked;
  bool playing = false;       // the decode thread's go-aheads may interleave: left out
  bool resumes = false;       // its own go-ahead comes first; the key frames' after it are left out
};

class CommandRequestsTest : public RequestLogTest {
 protected:
  // The requests of one row's command, go-aheads left out while playing.
  Texts Sent(const Row& row) {
    long start = 0;
    if (row.span == Span::kConnecting) {
      start = static_cast<long>(Log().size());  // no link yet: nothing is on its way
    } else {
      start = Fence();
      if (start < 0) return {"(the fence before the command never arrived)"};
      ++start;
    }
    const long closedBefore = CountLines(Log(), "client_closed");
    row.act();
    long end = -1;
    if (row.span == Span::kClosing) {
      PumpUntil([&] { return CountLines(Log(), "client_closed") > closedBefore; }, milliseconds(10000));
      end = FindLine(Log(), "client_closed", start);
    } else {
      end = Fence();
    }
    if (end < 0) return {"(the end of the command's requests never arrived)"};
    Texts sent;
    bool goAheadSeen = false;
    for (std::string& text : RequestsBetween(start, end)) {
      if (text == kGoAheadText) {
        if (row.playing || (row.resumes && goAheadSeen)) continue;
        goAheadSeen = true;
      }
      sent.push_back(std::move(text));
    }
    return sent;
  }

  // Waits until no picture has come for a while: what playback was allowed has been shown.
  void WaitForStillPicture() {
    uint64_t last = view().session().decoder().Totals().pictures;
    auto since = std::chrono::steady_clock::now();
    PumpUntil(
        [&] {
          const uint64_t now = view().session().decoder().Totals().pictures;
          if (now != last) last = now, since = std::chrono::steady_clock::now();
          return std::chrono::steady_clock::now() - since > milliseconds(600);
        },
        milliseconds(15000));
  }
};

TEST_F(CommandRequestsTest, EachCommandSendsExactlyItsRequests) {
  StartWithLog();
  std::string at;  // the moment a row searched for or played from

  auto connect = [&] {
    Type(control::kPasswordEdit, "1234");
    Click(control::kConnect);
    ASSERT_TRUE(PumpUntil([&] { return Status() == status::kConnectionSuccess; }, milliseconds(10000)));
    ASSERT_TRUE(WaitForPictures(3));
  };
  auto searchTime = [&] {
    DateTimeRecord shown{};
    shown.year = static_cast<uint16_t>(Text(control::kYearEdit).toUInt());
    shown.month = static_cast<uint16_t>(Text(control::kMonthEdit).toUInt());
    shown.day = static_cast<uint16_t>(Text(control::kDayEdit).toUInt());
    shown.hour = static_cast<uint16_t>(Text(control::kHourEdit).toUInt());
    shown.minute = static_cast<uint16_t>(Text(control::kMinuteEdit).toUInt());
    shown.second = static_cast<uint16_t>(Text(control::kSecondEdit).toUInt());
    const DateTimeRecord recorder = view().session().clock().ToRecorderTime(shown);
    uint32_t date = 0, time = 0;
    PackDateTime(recorder, date, time);
    at = AtText(date, time);
    Click(control::kSearchTime);
    ASSERT_TRUE(PumpUntil([&] { return Status() == status::kSuccess && Enabled(control::kPlay); }, milliseconds(10000)));
  };
  auto play = [&] {
    const SearchResult found = view().session().dispatcher().LastSearchResult();
    at = AtText(found.date, found.time);
    Click(control::kPlay);
  };
  const Texts loginChain = {"REQ_LOGIN password_length=4 user=admin", "REQ_TIME_INFO", "REQ_DEVICE_INFO",
                            "REQ_LIVE_START group=0"};
  const Texts searchAt = {"REQ_PLAY_STOP", "REQ_SEARCH_TIME at={at}"};

  const Row rows[] = {
      {"Connect: the login chain", connect, loginChain, Span::kConnecting},
      {"channel 7, live: its group", [&] { Click(7); }, {"REQ_LIVE_START group=1"}},
      {"channel 6, live: the same group", [&] { Click(6); }, {}},
      {"split 1", [&] { Click(control::kSplit1); }, {}},
      {"split 4", [&] { Click(control::kSplit4); }, {}},
      {"Freeze, live", [&] { Click(control::kFreeze); }, {"REQ_LIVE_STOP"}},
      {"Unfreeze, frozen", [&] { Click(control::kUnfreeze); }, {"REQ_LIVE_START group=1"}},
      {"Unfreeze, live: the same group again", [&] { Click(control::kUnfreeze); }, {"REQ_LIVE_START group=1"}},
      {"Search", [&] { Click(control::kSearch); }, {"REQ_LIVE_STOP"}},
      {"Freeze and Unfreeze in search mode: disabled",
       [&] {
         Click(control::kFreeze);
         Click(control::kUnfreeze);
       },
       {}},
      {"Search Time", searchTime, searchAt},
      // Playback starts at once: the first key frame's go-ahead may reach the recorder before
      // the closing fence (go-aheads have a test of their own).
      {"Play after a result: one play start", play, {"REQ_PLAY_START at={at} group=1"}, Span::kLinked, true},
      {"channel 1, playing: its group",
       [&] {
         ASSERT_TRUE(WaitForPictures(5));
         Click(1);
       },
       {"REQ_PLAY_CHANNEL group=0"}, Span::kLinked, true},
      {"channel 2, playing: the same group", [&] { Click(2); }, {}, Span::kLinked, true},
      {"Pause", [&] { Click(control::kPause); }, {}, Span::kLinked, true},
      // Playback goes on at once: the next key frame's go-ahead may come before the fence.
      {"Play after Pause: one go-ahead, no play start",
       [&] {
         WaitForStillPicture();
         Click(control::kPlay);
       },
       {kGoAheadText}, Span::kLinked, false, true},
      {"slider released, playing",
       [&] {
         ASSERT_TRUE(WaitForPictures(3));
         const RecordRange range = view().session().dispatcher().LastRecordRange();
         DateTimeRecord first{}, last{};
         UnpackDateTime(range.firstDate, range.firstTime, first);
         UnpackDateTime(range.lastDate, range.lastTime, last);
         uint32_t date = 0, time = 0;
         PackDateTime(TimeAtSliderPosition(first, last, 50), date, time);
         at = AtText(date, time);
         SkinNotifyEvent drop(WM_SKINSLIDER_DROP, control::kSlider, 50);
         QCoreApplication::sendEvent(&view(), &drop);
         ASSERT_FALSE(Enabled(control::kSearchTime));
         ASSERT_TRUE(PumpUntil([&] { return Enabled(control::kSearchTime); }, milliseconds(10000)));
       },
       searchAt, Span::kLinked, true},
      // Freeze and Unfreeze are disabled in search mode; the commands themselves still know
      // the mode they run in.
      {"Freeze given in playback", [&] { view().OnCommand(control::kFreeze); }, {"REQ_PLAY_STOP"}, Span::kLinked,
       true},
      {"Unfreeze given in playback", [&] { view().OnCommand(control::kUnfreeze); }, {}, Span::kLinked, true},
      {"Live from playback", [&] { Click(control::kLive); }, {"REQ_PLAY_STOP", "REQ_LIVE_START group=0"},
       Span::kLinked, true},
      {"Disconnect, live", [&] { Click(control::kDisconnect); }, {"REQ_LIVE_STOP"}, Span::kClosing},

      {"Connect again", connect, loginChain, Span::kConnecting},
      {"Search", [&] { Click(control::kSearch); }, {"REQ_LIVE_STOP"}},
      {"Live from search, nothing played", [&] { Click(control::kLive); }, {"REQ_LIVE_START group=0"}},
      {"Search", [&] { Click(control::kSearch); }, {"REQ_LIVE_STOP"}},
      {"Disconnect, search mode before playback", [&] { Click(control::kDisconnect); }, {"REQ_LIVE_STOP"},
       Span::kClosing},

      {"Connect a third time", connect, loginChain, Span::kConnecting},
      {"Search", [&] { Click(control::kSearch); }, {"REQ_LIVE_STOP"}},
      {"Search Time", searchTime, searchAt},
      {"Play", play, {"REQ_PLAY_START at={at} group=0"}, Span::kLinked, true},
      {"Disconnect, playing",
       [&] {
         ASSERT_TRUE(WaitForPictures(3));
         Click(control::kDisconnect);
       },
       {"REQ_PLAY_STOP"}, Span::kClosing, true},

      {"Connect a fourth time", connect, loginChain, Span::kConnecting},
      {"Exit", [&] { Click(control::kExit); }, {"REQ_LIVE_STOP"}, Span::kClosing},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    const Texts sent = Sent(row);
    Texts expected = row.expected;
    for (std::string& e : expected) {
      if (const size_t p = e.find("{at}"); p != std::string::npos) e.replace(p, 4, at);
    }
    EXPECT_EQ(sent, expected);
    if (HasFatalFailure()) return;
  }
  EXPECT_TRUE(PumpUntil([&] { return !frame_->isVisible(); })) << "Exit closes the window";
}

}  // namespace
}  // namespace orvix::test
