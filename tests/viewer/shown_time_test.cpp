// The time the viewer shows: the stamp on the display against the moment the recorder painted
// into the very picture it is drawn with, live and in playback; and a recorder in a zone with
// daylight saving: the stamp, the recorded start and end, the date edits after a search and
// the typed search time on its way to the recorder and back, across both changes of the
// clock and through the repeated hour of autumn.

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ui/status_texts.h"
#include "tests/viewer/viewer_fixture.h"
#include "tools/recorder/recorder_time.h"
#include "wire/packed_date_time.h"

namespace orvix::test {
namespace {

using std::chrono::milliseconds;

DateTimeRecord RecorderRecord(int64_t seconds) {
  DateTimeRecord r{};
  const recorder::PackedMoment at = recorder::PackSeconds(seconds);
  UnpackDateTime(at.date, at.time, r);
  return r;
}

std::string TimeText(const DateTimeRecord& t) {
  char text[48];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

// One look at the display: the moment painted into camera 1's picture (recorder time) and the
// stamp drawn with that same picture (shown time).
struct Look {
  recorder::MarkerPayload marker;
  DateTimeRecord stamp;
};

std::optional<Look> LookAtDisplay(OrvixView& view) {
  const DisplayManager::StampedPicture shot = view.display().StampedSnapshot();
  const auto marker = DisplayPaneMarker(shot.picture, 2, 0);
  if (!marker || !shot.stamp) return std::nullopt;
  return Look{*marker, *shot.stamp};
}

// Looks at the display until `enough` holds or `limit` passes.
template <typename Enough>
std::vector<Look> Watch(OrvixView& view, Enough enough, milliseconds limit = milliseconds(8000)) {
  std::vector<Look> looks;
  PumpUntil(
      [&] {
        if (auto look = LookAtDisplay(view)) looks.push_back(*look);
        return enough(looks);
      },
      limit);
  return looks;
}

class ShownTimeTest : public ViewerTest {
 protected:
  // The stamp drawn with each picture is the moment painted into it, shown in the recorder's
  // zone: looked at many times over more than two seconds, so that pictures on both sides of
  // a second's change are among them.
  void ExpectStampsAgreeWithPictures(const char* what, bool recorded) {
    std::set<uint32_t> seconds;
    const auto looks = Watch(view(), [&](const std::vector<Look>& l) {
      if (!l.empty()) seconds.insert(l.back().marker.seconds);
      return seconds.size() >= 4;
    });
    ASSERT_GE(seconds.size(), 4u) << what << ": " << looks.size() << " looks";
    for (const Look& look : looks) {
      EXPECT_EQ(look.marker.recorded, recorded) << what;
      const DateTimeRecord expected = view().session().clock().ToShownTime(RecorderRecord(look.marker.seconds));
      EXPECT_EQ(TimeText(look.stamp), TimeText(expected)) << what << ", picture " << look.marker.frame;
    }
  }

  void TypeDate(int year, int month, int day, int hour, int minute, int second) {
    const std::pair<int, int> fields[] = {{control::kYearEdit, year},  {control::kMonthEdit, month},
                                          {control::kDayEdit, day},    {control::kHourEdit, hour},
                                          {control::kMinuteEdit, minute}, {control::kSecondEdit, second}};
    for (const auto& [id, value] : fields) Type(id, QString::number(value));
  }
  std::string DateEdits() const {
    return Text(control::kYearEdit).toStdString() + "-" + Text(control::kMonthEdit).toStdString() + "-" +
           Text(control::kDayEdit).toStdString() + " " + Text(control::kHourEdit).toStdString() + ":" +
           Text(control::kMinuteEdit).toStdString() + ":" + Text(control::kSecondEdit).toStdString();
  }
  // Searches at the typed shown time; true once the result has filled the edits.
  bool SearchTyped(int year, int month, int day, int hour, int minute, int second) {
    TypeDate(year, month, day, hour, minute, second);  // Play waits for the next result
    EXPECT_FALSE(Enabled(control::kPlay));
    Click(control::kSearchTime);
    return PumpUntil([&] { return Enabled(control::kPlay) && Status() == status::kSuccess; }, milliseconds(10000));
  }

  // The request log's lines with `name`, in order.
  std::vector<std::string> Logged(const std::string& name) const {
    std::ifstream in(logPath_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (line.find("\"name\":\"" + name + "\"") != std::string::npos) lines.push_back(line);
    }
    return lines;
  }
  size_t GoAheadsLogged() const {
    size_t n = 0;
    for (const auto& line : Logged("ACK")) n += line.find("\"acked\":198") != std::string::npos;
    return n;
  }

  recorder::RecorderOptions WithLog(recorder::RecorderOptions o) {
    logPath_ = settingsDir_.filePath("requests.jsonl").toStdString();
    o.logFile = logPath_;
    return o;
  }

  std::string logPath_;
};

TEST_F(ShownTimeTest, StampAgreesWithThePictureLiveAndInPlayback) {
  StartViewer(WithLog(Recorder16()));
  ConnectWith("1234");
  ASSERT_EQ(Status(), status::kConnectionSuccess);
  ASSERT_TRUE(WaitForPictures(5));
  ExpectStampsAgreeWithPictures("live", false);
  EXPECT_EQ(GoAheadsLogged(), 0u) << "no go-ahead while live";

  Click(control::kSearch);
  Click(control::kSearchTime);  // the first recording, as the edits were filled
  ASSERT_TRUE(PumpUntil([&] { return Enabled(control::kPlay); }, milliseconds(10000)));
  Click(control::kPlay);
  ASSERT_TRUE(WaitForPictures(10));
  // The recorder runs up to two groups of pictures ahead of the one shown, with their
  // stream-info records: the stamp must still be that of the picture shown.
  ExpectStampsAgreeWithPictures("playback", true);

  // One go-ahead for each key frame the decode thread met while playing, none once paused.
  Click(control::kPause);
  PumpFor(milliseconds(200));  // a key frame being decoded as Pause came may still answer
  ASSERT_TRUE(PumpUntil([&] { return GoAheadsLogged() == view().session().decoder().Totals().goAheads; }));
  const uint64_t pausedAt = view().session().decoder().Totals().goAheads;
  EXPECT_GT(pausedAt, 2u);
  PumpFor(milliseconds(1500));  // what was already allowed is shown, and nothing more is asked
  EXPECT_EQ(view().session().decoder().Totals().goAheads, pausedAt);
  EXPECT_EQ(GoAheadsLogged(), pausedAt);
}

// A recorder whose base clock is UTC, in zone -300 minutes with a US rule: daylight saving
// from the second Sunday of March at 02:00 to the first Sunday of November at 02:00, shift 60.
// In 2009 those are 8 March and 1 November (1 March and 1 November 2009 are Sundays).
// Hour keys (month x 744 + day x 24 + hour): start 3x744 + 8x24 + 2 = 2426, end 11x744 + 1x24
// + 2 = 8210. Recorder to shown: subtract 5 h, then add 1 h while 2426 <= key < 8209. Shown to
// recorder: subtract 1 h while 2426 < key < 8209, then add 5 h. So 02:00-02:59 on 8 March is
// skipped and 01:00-01:59 on 1 November comes twice, the second time as standard time.
//
// The recorder's clock is set to 2009-11-01 08:00:00 UTC with 238.25 days of recording
// (20,584,800 s): the recording runs from 2009-03-08 02:00:00 to 2009-11-01 08:00:00 UTC,
// with its gap in July.
TEST_F(ShownTimeTest, ZoneAndDaylightSavingAcrossBothChangesAndTheRepeatedHour) {
  recorder::RecorderOptions o = Recorder16();
  o.zoneMinutes = -300;
  TimeInfo rule;
  ASSERT_TRUE(recorder::ParseDstRule("3.2.0.0.2,11.1.0.0.2,60", rule));
  o.dst = rule;
  o.clockStart = 1257062400;  // 2009-11-01 08:00:00 UTC
  o.recordingDays = 238.25;
  o.rangeRefreshSeconds = 86400;  // the range stays as first sent
  StartViewer(WithLog(o));
  ConnectWith("1234");
  ASSERT_EQ(Status(), status::kConnectionSuccess);
  ASSERT_TRUE(WaitForPictures(5));

  // Recorded start: 2009-03-08 02:00 UTC - 5 h = 2009-03-07 21:00, key 3x744 + 7x24 + 21 =
  // 2421 < 2426: standard time. Recorded end: 2009-11-01 08:00 UTC - 5 h = 03:00, key 8211
  // >= 8209: standard time. The edits start at the recorded start.
  ASSERT_TRUE(PumpUntil([&] { return !Text(control::kRecordedStartText).isEmpty(); }));
  EXPECT_EQ(Text(control::kRecordedStartText), "2009/03/07 21:00:00 \r\n");
  EXPECT_EQ(Text(control::kRecordedEndText), "2009/11/01 03:00:00 \r\n");
  EXPECT_EQ(DateEdits(), "2009-3-7 21:0:0");

  // Live, the recorder's clock runs on from 08:00:00 UTC, shown 03:00:00 standard time: the
  // stamp is the painted moment less five hours, on Sunday 1 November.
  const auto live = Watch(view(), [](const std::vector<Look>& l) { return l.size() >= 20; });
  ASSERT_GE(live.size(), 20u);
  for (const Look& look : live) {
    const int64_t sinceStart = static_cast<int64_t>(look.marker.seconds) - 1257062400;
    ASSERT_GE(sinceStart, 0);
    ASSERT_LT(sinceStart, 3600);
    const DateTimeRecord& s = look.stamp;
    EXPECT_EQ(TimeText(s), TimeText({2009, 11, 0, 1, 3, static_cast<uint16_t>(sinceStart / 60),
                                     static_cast<uint16_t>(sinceStart % 60), 0}));
    EXPECT_EQ(s.dayOfWeek, 0);
  }

  // Typed shown time -> recorder time on the wire -> the result shown in the edits.
  struct Search {
    const char* what;
    int typed[6];
    const char* sent;   // the search request, recorder time
    const char* shown;  // the edits after the result
  };
  const Search searches[] = {
      // 01:30, key 2425 < 2426: standard, + 5 h = 06:30 UTC; back: 01:30, key 2425.
      {"before spring", {2009, 3, 8, 1, 30, 0}, "2009-03-08 06:30:00", "2009-3-8 1:30:0"},
      // 03:30, key 2427 > 2426: daylight, - 1 h + 5 h = 07:30 UTC; back: 02:30, key 2426:
      // daylight, 03:30.
      {"after spring", {2009, 3, 8, 3, 30, 0}, "2009-03-08 07:30:00", "2009-3-8 3:30:0"},
      // 02:30 does not exist: key 2426 is not > 2426, standard, + 5 h = 07:30 UTC, which is
      // shown 03:30.
      {"the skipped hour", {2009, 3, 8, 2, 30, 0}, "2009-03-08 07:30:00", "2009-3-8 3:30:0"},
      // 00:30, key 8208 < 8209: daylight, - 1 h = 23:30 on 31 October, + 5 h = 04:30 UTC;
      // back: 23:30 on 31 October, key 10x744 + 31x24 + 23 = 8207: daylight, 00:30.
      {"before autumn", {2009, 11, 1, 0, 30, 0}, "2009-11-01 04:30:00", "2009-11-1 0:30:0"},
      // 01:30, key 8209 is not < 8209: standard, + 5 h = 06:30 UTC: the second 01:30; back:
      // 01:30, key 8209, standard.
      {"the repeated hour", {2009, 11, 1, 1, 30, 0}, "2009-11-01 06:30:00", "2009-11-1 1:30:0"},
  };
  Click(control::kSearch);
  for (const Search& s : searches) {
    const size_t before = Logged("REQ_SEARCH_TIME").size();
    ASSERT_TRUE(SearchTyped(s.typed[0], s.typed[1], s.typed[2], s.typed[3], s.typed[4], s.typed[5])) << s.what;
    const auto sent = Logged("REQ_SEARCH_TIME");
    ASSERT_EQ(sent.size(), before + 1) << s.what;
    EXPECT_NE(sent.back().find(std::string("\"at\":\"") + s.sent + "\""), std::string::npos)
        << s.what << ": " << sent.back();
    EXPECT_EQ(DateEdits(), s.shown) << s.what;
  }

  // Playing through each change of the clock: the stamp of each recorded second, read with
  // the picture that carries it.
  struct Play {
    const char* what;
    int typed[6];
    std::map<uint32_t, std::string> stamps;  // recorded second (UTC) -> stamp shown
  };
  const Play plays[] = {
      // 01:59:58 (key 2425) + 5 h = 06:59:58 UTC. 07:00:00 UTC - 5 h = 02:00:00, key 2426:
      // daylight, 03:00:00.
      {"spring",
       {2009, 3, 8, 1, 59, 58},
       {{1236495598, "2009-03-08 01:59:58"},
        {1236495599, "2009-03-08 01:59:59"},
        {1236495600, "2009-03-08 03:00:00"},
        {1236495601, "2009-03-08 03:00:01"}}},
      // 00:59:58 (key 8208, daylight) - 1 h + 5 h = 04:59:58 UTC. 05:00:00 UTC - 5 h =
      // 00:00:00, key 8208: daylight, 01:00:00, the first 01:00.
      {"into the repeated hour",
       {2009, 11, 1, 0, 59, 58},
       {{1257051598, "2009-11-01 00:59:58"},
        {1257051599, "2009-11-01 00:59:59"},
        {1257051600, "2009-11-01 01:00:00"},
        {1257051601, "2009-11-01 01:00:01"}}},
      // 01:00:00 typed (key 8209, standard) + 5 h = 06:00:00 UTC, an hour after the first
      // 01:00:00 and shown the same.
      {"the repeated hour again",
       {2009, 11, 1, 1, 0, 0},
       {{1257055200, "2009-11-01 01:00:00"}, {1257055201, "2009-11-01 01:00:01"},
        {1257055202, "2009-11-01 01:00:02"}}},
  };
  for (const Play& p : plays) {
    ASSERT_TRUE(SearchTyped(p.typed[0], p.typed[1], p.typed[2], p.typed[3], p.typed[4], p.typed[5])) << p.what;
    Click(control::kPlay);
    const uint32_t last = p.stamps.rbegin()->first;
    const auto looks = Watch(view(), [&](const std::vector<Look>& l) {
      return !l.empty() && l.back().marker.recorded && l.back().marker.seconds > last;
    });
    std::map<uint32_t, std::set<std::string>> seen;
    for (const Look& look : looks) {
      if (look.marker.recorded) seen[look.marker.seconds].insert(TimeText(look.stamp));
    }
    for (const auto& [second, stamp] : p.stamps) {
      EXPECT_EQ(seen[second], std::set<std::string>{stamp}) << p.what << ", recorded second " << second;
    }
    Click(control::kPause);
  }
}

}  // namespace
}  // namespace orvix::test
