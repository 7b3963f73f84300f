// orvix-motion against the simulator's events scene over loopback: the events it finds in one
// camera matched to the simulator's own script of them, the peak pictures it writes, and the
// failures: nothing recorded, a refused login, a lost link and bad arguments.

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdlib>
#include <vector>

#include "tests/programs/program_run.h"
#include "tools/recorder/in_process_recorder.h"
#include "tools/recorder/recorder_time.h"
#include "wire/calendar.h"
#include "wire/error_codes.h"

namespace orvix::test {
namespace {

// The recording runs from 11:45:36 to 12:00:00 (shown time is the recorder's base time: no
// zone, no daylight saving) with its gap from 11:52:48 to 11:53:31.
recorder::RecorderOptions EventsRecorder() {
  // The events scene makes the simulator script motion events and report them through events();
  // the port and the 0.01-day recording ending at 12:00:00 are set as in the export tests.
  recorder::RecorderOptions o;
  o.port = 0;
  o.quiet = true;
  o.scene = recorder::Scene::kEvents;
  o.clockStart = recorder::ParseMoment("2026-01-10T12:00:00");
  o.recordingDays = 0.01;
  o.rangeRefreshSeconds = 3600;
  return o;
}

// Formats recorder seconds as the --from/--to text through the shared calendar conversion, so the
// program reads back the same moment the test picked.
QString ShownText(int64_t seconds) {
  const DateTimeRecord t = RecordFromSeconds(static_cast<uint32_t>(seconds));
  return QString::asprintf("%04u-%02u-%02u %02u:%02u:%02u", unsigned{t.year}, unsigned{t.month}, unsigned{t.day},
                           unsigned{t.hour}, unsigned{t.minute}, unsigned{t.second});
}

// "YYYY-MM-DD HH:MM:SS.mmm" as milliseconds since 1970.
int64_t Milliseconds(const QString& text) {
  // Turns the first 19 characters into ParseMoment's form by putting T in place of the space, then
  // adds the three digits after the dot: HH:MM:SS.250 gives that second times 1000 plus 250; text
  // that does not parse gives -1.
  const auto seconds = recorder::ParseMoment(text.left(19).replace(' ', 'T').toStdString());
  return seconds ? *seconds * 1000 + text.mid(20, 3).toInt() : -1;
}

ProgramRun Search(uint16_t port, int64_t from, int64_t to, QStringList more, const char* password = "1234") {
  QStringList args{"127.0.0.1", QString::number(port), "--user", "admin", "--from", ShownText(from),
                   "--to", ShownText(to)};
  // A caller can pass another password to test a refused login.
  return RunProgram(ORVIX_MOTION_PROGRAM, args << more, 120000, {std::string("ORVIX_PASSWORD=") + password});
}

TEST(MotionProgram, FindsTheScriptedEventOfItsCameraWithinASecondAndWritesItsPicture) {
  recorder::InProcessRecorder recorder(EventsRecorder());
  ASSERT_TRUE(recorder.listening());
  // Camera 1's first event of the recording, with a quiet stretch before it to learn from.
  std::vector<recorder::MotionEvent> truth;
  // Only channel 1's events count; this window starts after the recording's start and ends before
  // its gap at 11:52:48.
  for (const recorder::MotionEvent& e : recorder.events().EventsBetween(*recorder::ParseMoment("2026-01-10T11:46:30"),
                                                                       *recorder::ParseMoment("2026-01-10T11:52:30"))) {
    if (e.channel == 1) truth.push_back(e);
  }
  ASSERT_FALSE(truth.empty());
  const recorder::MotionEvent& event = truth.front();
  // Whole seconds by integer division: the search starts 15 s before the event's start second and
  // ends 8 s after its end second.
  const int64_t from = event.startMs / 1000 - 15, to = event.endMs / 1000 + 8;

  QTemporaryDir dir;
  // --json puts the events on standard output as a JSON array; --thumbnails writes one picture per
  // event into the temporary folder.
  const ProgramRun run = Search(recorder.port(), from, to, {"--channel", "1", "--json", "--thumbnails", dir.path()});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const QJsonArray found = QJsonDocument::fromJson(run.out.toUtf8()).array();
  ASSERT_FALSE(found.isEmpty()) << run.out.toStdString();
  // Every event found lies on the scripted one; the first starts within a second of it.
  for (const QJsonValue& v : found) {
    const QJsonObject e = v.toObject();
    EXPECT_GE(Milliseconds(e["start"].toString()), event.startMs - 1000) << run.out.toStdString();
    // A found event may start up to a second before the scripted start and end up to a second
    // after the scripted end.
    EXPECT_LE(Milliseconds(e["end"].toString()), event.endMs + 1000) << run.out.toStdString();
    EXPECT_TRUE(QFile::exists(e["thumbnail"].toString())) << e["thumbnail"].toString().toStdString();
  }
  EXPECT_LE(std::abs(Milliseconds(found[0].toObject()["start"].toString()) - event.startMs), 1000)
      << run.out.toStdString();
  // One PNG per event found, and the summary on standard error counts the same number.
  EXPECT_EQ(QDir(dir.path()).entryList({"*.png"}, QDir::Files).size(), found.size());
  EXPECT_TRUE(run.err.contains(QStringLiteral("%1 events;").arg(found.size()))) << run.err.toStdString();
}

TEST(MotionProgram, FailuresAreToldWithTheirCause) {
  recorder::InProcessRecorder recorder(EventsRecorder());
  ASSERT_TRUE(recorder.listening());
  const int64_t dayBefore = *recorder::ParseMoment("2026-01-09T11:50:00");
  // A span on the day before the recording has no data: exit 1 with the no-data error text.
  const ProgramRun none = Search(recorder.port(), dayBefore, dayBefore + 20, {"--channel", "1"});
  EXPECT_EQ(none.status, 1);
  EXPECT_TRUE(none.err.contains(ErrorCodeText(kErrCodecNoData))) << none.err.toStdString();

  const int64_t inside = *recorder::ParseMoment("2026-01-10T11:50:00");
  const ProgramRun refused = Search(recorder.port(), inside, inside + 2, {"--channel", "1"}, "wrong");
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(refused.err.contains("login refused")) << refused.err.toStdString();

  struct BadArguments {
    QStringList args;
    const char* says;
  };
  // Each argument error exits 2 and names the option at fault; the last case leaves out --channel,
  // which this program needs.
  for (const BadArguments& bad : {BadArguments{{"--channel", "1", "--region", "10,20,30"}, "--region"},
                                  BadArguments{{"--channel", "1", "--region", "50%,0%,60%,10%"}, "--region"},
                                  BadArguments{{"--channel", "17"}, "--channel"},
                                  BadArguments{{"--channel", "1", "--sensitivity", "11"}, "--sensitivity"},
                                  BadArguments{{}, "--channel"}}) {
    const ProgramRun run = Search(recorder.port(), inside, inside + 2, bad.args);
    EXPECT_EQ(run.status, 2) << bad.args.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains(bad.says)) << run.err.toStdString();
  }
}

TEST(MotionProgram, ALostLinkKeepsTheEventsFoundUpToThen) {
  recorder::RecorderOptions o = EventsRecorder();
  o.faults.closeAfterRecords = 150;
  recorder::InProcessRecorder cut(o);
  ASSERT_TRUE(cut.listening());
  const int64_t inside = *recorder::ParseMoment("2026-01-10T11:48:00");
  const ProgramRun run = Search(cut.port(), inside, inside + 60, {"--channel", "1"});
  // The link closes after 150 records: exit 1, yet standard output still carries the event summary
  // and standard error says the events found so far were kept.
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.contains("events found up to then")) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(" events; ")) << run.out.toStdString();
}

}  // namespace
}  // namespace orvix::test
