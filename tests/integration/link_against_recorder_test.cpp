// The viewer's link against the recorder simulator over loopback: login chain, every login
// outcome, and the simulator's faults, each ending in its status text and a clean state
// from which Connect works again.

#include <gtest/gtest.h>

#include "session/session.h"
#include "tests/support/headless_viewer.h"
#include "tests/support/recorded_outcomes.h"
#include "tools/headless/event_pump.h"
#include "tests/tools/support/running_recorder.h"

namespace orvix {
namespace {

using test::RunningRecorder;
using test::TestOptions;

struct Client : test::HeadlessViewer {
  explicit Client(uint16_t port, const std::string& password = "1234") : HeadlessViewer(port, test::CountingOnly()) {
    fields.password = password;
  }
  // Waits until the connection has been given up and reset.
  bool Idle() {
    return PumpUntil([&] { return !control.IsResetting() && !control.HasWorkers() && !session.bytes().IsOpen(); },
                     std::chrono::milliseconds(8000));
  }
  void ExpectIdle() {
    EXPECT_FALSE(control.HasWorkers());
    EXPECT_TRUE(session.records().IsEmpty());
    EXPECT_FALSE(session.bytes().IsOpen());
    EXPECT_TRUE(outcomes.ConnectEnabled());
  }
};

TEST(LinkAgainstRecorder, LoginChainClockAndLiveStream) {
  auto options = TestOptions();
  options.channels = 8;
  options.pal = true;
  options.zoneMinutes = 60;
  TimeInfo dst;
  ASSERT_TRUE(recorder::ParseDstRule("3.5.0.0.2,10.5.0.0.3,60", dst));
  options.dst = dst;
  RunningRecorder recorder(options);
  ASSERT_TRUE(recorder.listening());

  Client c(recorder.port());
  c.Connect();
  ASSERT_TRUE(c.Records(25));
  EXPECT_EQ(c.outcomes.StatusHistory(), (std::vector<std::string>{"PLEASE WAIT...", "CONNECTION SUCCESS"}));
  EXPECT_EQ(c.outcomes.ChannelButtons(), 8u);
  EXPECT_EQ(c.state.frameTicks, kFrameTicksPal);
  EXPECT_GE(c.decode.Totals().keyFrames, 2u);
  EXPECT_TRUE(c.timers.running[TIMER_KEEPALIVE]);
  const RecorderClock::Rules rules = c.session.clock().Snapshot();
  // Zone offset; end 10.5.0.0 at 3; start 3.5.0.0 at 2; shift 60 minutes; in use.
  EXPECT_EQ(rules, (RecorderClock::Rules{60, 10, 5, 0, 0, 3, 3, 5, 0, 0, 2, 60, true}));
  EXPECT_EQ(c.session.parameterSets().Length() > 0, true);
  EXPECT_NE(c.outcomes.Titles()[0][0], 0);
  ASSERT_TRUE(c.outcomes.Last<outcome::RecordRangeKnown>());
  EXPECT_TRUE(c.outcomes.Last<outcome::RecordRangeKnown>()->seedsSearchPosition);
  ASSERT_TRUE(c.control.searchPosition());
  EXPECT_EQ(c.control.searchPosition()->date, c.outcomes.Last<outcome::RecordRangeKnown>()->range.firstDate);
  c.control.Disconnect();
  EXPECT_EQ(c.outcomes.Status(), "DISCONNECTED");
  c.ExpectIdle();
}

TEST(LinkAgainstRecorder, EveryLoginOutcomeShowsItsText) {
  struct Case {
    recorder::LoginFailure failure;
    const char* status;
  } cases[] = {
      {{true, 0}, "CONNECTION FAILURE"}, {{false, 1}, "ERR UNAUTH CONN."},
      {{false, 2}, "ERR UNKNOWN USER."}, {{false, 3}, "ERR WRONG PASSWORD."},
      {{false, 4}, "ERR CONNECTION FULL."}, {{false, 5}, "ERR NVALID CHANNEL."},
      {{false, 6}, "ERR UPDATE ERROR."}, {{false, 7}, "end of data."},
      {{false, 8}, "ERR CODEC NODATA"}, {{false, 255}, "ERR UNKNWON."},
  };
  // A refused login gives the link up by itself: the client ends idle with Connect back and
  // the refusal's text still in the status field, no Disconnect needed.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.status);
    auto options = TestOptions();
    options.failLogin = k.failure;
    RunningRecorder recorder(options);
    Client c(recorder.port());
    c.Connect();
    EXPECT_TRUE(c.StatusBecomes(k.status)) << k.status << " / got " << c.outcomes.Status();
    EXPECT_TRUE(c.Idle());
    c.ExpectIdle();
    EXPECT_EQ(c.outcomes.Status(), k.status);
    EXPECT_EQ(c.decode.Totals().records, 0u);
  }

  // A recorder that serves one client at a time: the refused client has let go of it, so
  // the next client is served at once.
  auto oneClient = TestOptions();
  oneClient.maxClients = 1;
  RunningRecorder recorder(oneClient);
  Client wrong(recorder.port(), "bad");
  wrong.Connect();
  EXPECT_TRUE(wrong.StatusBecomes("ERR WRONG PASSWORD."));
  ASSERT_TRUE(wrong.Idle());
  Client second(recorder.port());
  second.Connect();
  EXPECT_TRUE(second.StatusBecomes("CONNECTION SUCCESS"));
  EXPECT_TRUE(second.Records(5));

  // A third client while the second is served: the recorder turns it away with its reason
  // and hangs up; the reason is what shows, and the client ends idle.
  Client third(recorder.port());
  third.Connect();
  EXPECT_TRUE(third.StatusBecomes("ERR CONNECTION FULL."));
  EXPECT_TRUE(third.Idle());
  third.ExpectIdle();
  second.control.Disconnect();
  second.ExpectIdle();
}

TEST(LinkAgainstRecorder, FaultsEndCleanlyAndConnectWorksAgain) {
  struct Case {
    const char* name;
    recorder::FaultOptions faults;
    const char* status;  // what the operator sees once the fault hits; "" = the stream goes on
  } cases[] = {
      {"closed mid live", {.closeAfterRecords = 12}, "CONNECTION FAILURE"},
      {"oversize body", {.oversizeAfterRecords = 12}, "CONNECTION FAILURE"},
      {"garbage mid stream", {.garbageAfterRecords = 12}, ""},
      {"one byte at a time", {.dribble = true}, ""},
      {"late login answer", {.loginDelayMs = 300}, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto options = TestOptions();
    options.faults = k.faults;
    RunningRecorder recorder(options);
    Client c(recorder.port());
    c.Connect();
    if (*k.status) {
      ASSERT_TRUE(c.StatusBecomes(k.status));
      c.ExpectIdle();
    } else {
      ASSERT_TRUE(c.Records(30, std::chrono::milliseconds(15000)));
      EXPECT_EQ(c.outcomes.Status(), "CONNECTION SUCCESS");
      c.control.Disconnect();
      c.ExpectIdle();
    }
    // The recorder serves the next client; Connect works again at once.
    const uint64_t before = c.decode.Totals().records;
    c.Connect();
    ASSERT_TRUE(c.Records(before + 5, std::chrono::milliseconds(15000)));
    c.control.Disconnect();
    c.ExpectIdle();
  }
}

TEST(LinkAgainstRecorder, StalledRecorderKeepsTheOperatorInControl) {
  auto options = TestOptions();
  options.faults.stallAfterRecords = 5;
  RunningRecorder recorder(options);
  Client c(recorder.port());
  c.Connect();
  ASSERT_TRUE(c.Records(5));
  PumpFor(std::chrono::milliseconds(300));
  c.control.OnTimer(TIMER_KEEPALIVE);  // the keep-alive still goes out
  EXPECT_TRUE(c.connection.IsEstablished());
  c.control.Disconnect();
  EXPECT_EQ(c.outcomes.Status(), "DISCONNECTED");
  c.ExpectIdle();
}

}  // namespace
}  // namespace orvix
