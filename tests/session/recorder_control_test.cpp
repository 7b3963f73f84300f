#include "session/session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "wire/byte_order.h"
#include "wire/requests.h"
#include "wire/message_ids.h"
#include "wire/media_record.h"
#include "wire/packed_date_time.h"
#include "wire/response_bodies.h"
#include "tools/headless/event_pump.h"
#include "tests/support/headless_viewer.h"
#include "tests/support/link_fixture.h"
#include "tests/support/recorded_outcomes.h"
#include "tests/support/process_counts.h"
#include "tests/support/scripted_recorder.h"

namespace orvix {
namespace {

using test::Message;
using test::ScriptedRecorder;

using FakeTimers = test::RecordingTimers;

// The session as the tools build it: a decode thread that only counts, no reset pauses.
Session::Options CountingSession(TimerService& timers) {
  Session::Options o = test::CountingOnly();
  o.timers = &timers;
  o.pauses.afterDecodeStop = std::chrono::milliseconds(0);
  o.pauses.beforeDisplayReset = std::chrono::milliseconds(0);
  return o;
}

std::vector<uint8_t> Body16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8), 0, 0}; }

// Three video records, a group's key frame first, as messages `id`.
std::vector<uint8_t> ThreePictures(uint16_t id) {
  std::vector<uint8_t> out;
  for (uint32_t i = 0; i < 3; ++i) {
    std::vector<uint8_t> payload, record;
    const uint8_t unit[] = {0x65, 1, 2, 3};
    AppendLengthPrefixedUnit(payload, unit, sizeof unit);
    WriteMediaRecord({kStreamTypeVideo, 0, i == 0 ? SAMPLE_SYNC_POINT : 0u, i * 3003, true}, payload.data(),
                     payload.size(), record);
    const std::vector<uint8_t> message = Message(id, record);
    out.insert(out.end(), message.begin(), message.end());
  }
  return out;
}

// A recorder that logs in anyone with password "pw" and streams three frames on live start.
std::vector<uint8_t> Answer(uint16_t id, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> out;
  auto add = [&](const std::vector<uint8_t>& m) { out.insert(out.end(), m.begin(), m.end()); };
  switch (id) {
    case REQ_LOGIN:
      if (std::string(reinterpret_cast<const char*>(body.data()) + 40) == "pw") add(Message(ACK, Body16(REQ_LOGIN)));
      else add(Message(RSP_ERROR, Body16(3)));
      break;
    case REQ_TIME_INFO: {
      uint8_t t[kTimeInfoBodySize];
      WriteTimeInfo(TimeInfo{}, t);
      add(Message(RSP_TIME_INFO, {t, t + sizeof t}));
      break;
    }
    case REQ_DEVICE_INFO: {
      uint8_t d[kDeviceInfoBodySize];
      WriteDeviceInfo({16, 0}, d);
      add(Message(RSP_DEVICE_INFO, {d, d + sizeof d}));
      break;
    }
    case REQ_LIVE_START:
      add(ThreePictures(RSP_LIVE_MEDIA));
      break;
    default:
      break;
  }
  return out;
}

struct ConnectionFixture : ::testing::Test {
  FakeTimers timers;
  Session session{CountingSession(timers)};
  RecorderControl& control = session.control();
  Connection& connection = session.connection();
  DecodeThread& decode = session.decoder();
  test::RecordedOutcomes view{control};
  RecorderControl::LoginFields fields{"127.0.0.1", 0, "admin", "pw"};

  void ConnectTo(uint16_t port) {
    fields.port = port;
    control.Connect(fields);
  }

  bool StatusIs(const std::string& text) {
    return PumpUntil([&] { return view.Status() == text; });
  }
};

TEST_F(ConnectionFixture, ConnectValidatesItsFields) {
  struct Case {
    RecorderControl::LoginFields fields;
    const char* hint;
  } cases[] = {
      {{"", 9000, "", ""}, "Insert IP address"},
      {{"127.0.0.1", 9000, "", ""}, "Insert ID"},
      {{"127.0.0.1", 0, "admin", ""}, "Insert port number"},
      {{"127.0.0.1", -1, "admin", ""}, "Insert port number"},
      {{"127.0.0.1", 70000, "admin", ""}, "Insert port number"},
  };
  for (const Case& c : cases) {
    FakeTimers t;
    Session s(CountingSession(t));
    test::RecordedOutcomes v(s.control());
    s.control().Connect(c.fields);
    EXPECT_EQ(v.MessageBoxes(), std::vector<std::string>{c.hint});
    EXPECT_EQ(v.Status(), "CONNECTION FAILURE");
    EXPECT_TRUE(v.ConnectEnabled());
    EXPECT_FALSE(s.bytes().IsOpen());
    EXPECT_EQ(s.control().state(), ControlState::kIdle);
  }
}

TEST_F(ConnectionFixture, LoginChainLiveKeepAliveAndDisconnect) {
  ScriptedRecorder recorder(Answer);
  ConnectTo(recorder.port());
  EXPECT_EQ(view.Status(), "PLEASE WAIT...");
  ASSERT_TRUE(PumpUntil([&] { return decode.Totals().records == 3; }));
  // The login chain's events reach the window thread as queued calls.
  ASSERT_TRUE(PumpUntil([&] { return control.state() == ControlState::kLive; }));
  EXPECT_EQ(view.StatusHistory(), (std::vector<std::string>{"PLEASE WAIT...", "CONNECTION SUCCESS"}));
  EXPECT_EQ(decode.Totals().keyFrames, 1u);
  EXPECT_FALSE(view.ConnectEnabled());
  EXPECT_EQ(view.ChannelButtons(), 16u);
  EXPECT_EQ(control.state(), ControlState::kLive);
  ASSERT_EQ(timers.running.count(TIMER_KEEPALIVE), 1u);
  EXPECT_EQ(timers.running[TIMER_KEEPALIVE], 30000);
  EXPECT_EQ(recorder.Received(),
            (std::vector<uint16_t>{REQ_LOGIN, REQ_TIME_INFO, REQ_DEVICE_INFO, REQ_LIVE_START}));

  // Keep-alive ticks send REQ_KEEP_ALIVE while logged in; other timer ids change nothing.
  control.OnTimer(TIMER_KEEPALIVE);
  control.OnTimer(TIMER_KEEPALIVE);
  control.OnTimer(999);
  ASSERT_TRUE(PumpUntil([&] { return recorder.Received().size() == 6; }));
  EXPECT_EQ(recorder.Received().back(), REQ_KEEP_ALIVE);

  control.Disconnect();
  EXPECT_EQ(view.Status(), "DISCONNECTED");
  EXPECT_FALSE(connection.HasWorkers());
  EXPECT_TRUE(session.records().IsEmpty());
  EXPECT_FALSE(session.bytes().IsOpen());
  EXPECT_EQ(timers.running.count(TIMER_KEEPALIVE), 0u);
  EXPECT_TRUE(view.ConnectEnabled());
  EXPECT_EQ(control.state(), ControlState::kIdle);
  EXPECT_EQ(view.DisplayResets(), 1);
  ASSERT_TRUE(PumpUntil([&] { return recorder.Received().size() == 7; }));
  EXPECT_EQ(recorder.Received().back(), REQ_LIVE_STOP);

  // After a keep-alive tick with no connection nothing is sent.
  control.OnTimer(TIMER_KEEPALIVE);
  PumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(recorder.Received().size(), 7u);
}

TEST_F(ConnectionFixture, WrongPasswordShowsTheRecordersText) {
  ScriptedRecorder recorder(Answer);
  fields.password = "nope";
  ConnectTo(recorder.port());
  ASSERT_TRUE(StatusIs("ERR WRONG PASSWORD."));
  // The refusal gives the link up by itself; the box opens once the reset is over.
  ASSERT_TRUE(PumpUntil([&] { return !view.MessageBoxes().empty(); }));
  EXPECT_EQ(view.MessageBoxes(), std::vector<std::string>{"ERR WRONG PASSWORD."});
  EXPECT_FALSE(connection.IsEstablished());
  EXPECT_FALSE(connection.HasWorkers());
  EXPECT_TRUE(view.ConnectEnabled());
  EXPECT_EQ(view.Status(), "ERR WRONG PASSWORD.");
}

TEST_F(ConnectionFixture, RecorderClosingResetsAndConnectWorksAgain) {
  ScriptedRecorder recorder(Answer);
  ConnectTo(recorder.port());
  ASSERT_TRUE(PumpUntil([&] { return decode.Totals().records == 3; }));
  recorder.CloseClient();
  ASSERT_TRUE(StatusIs("CONNECTION FAILURE"));
  EXPECT_TRUE(view.ConnectEnabled());
  EXPECT_FALSE(connection.HasWorkers());
  EXPECT_TRUE(session.records().IsEmpty());

  ConnectTo(recorder.port());
  ASSERT_TRUE(PumpUntil([&] { return decode.Totals().records == 6; }));
  EXPECT_EQ(recorder.Accepted(), 2);
  control.Disconnect();
}

TEST_F(ConnectionFixture, RefusedConnectionIsReported) {
  uint16_t freePort;
  {
    ScriptedRecorder probe(Answer);
    freePort = probe.port();
  }
  ConnectTo(freePort);
  ASSERT_TRUE(StatusIs("CONNECTION FAILURE"));
  EXPECT_FALSE(connection.HasWorkers());
  EXPECT_TRUE(view.ConnectEnabled());
}

TEST_F(ConnectionFixture, UnframeableBodyResetsTheConnection) {
  ScriptedRecorder recorder([](uint16_t id, const std::vector<uint8_t>&) {
    return id == REQ_LOGIN ? Message(RSP_LIVE_MEDIA, {0, 0, 0, 0}, 0x40000000) : std::vector<uint8_t>{};
  });
  ConnectTo(recorder.port());
  ASSERT_TRUE(StatusIs("CONNECTION FAILURE"));
  EXPECT_FALSE(connection.HasWorkers());
}

TEST_F(ConnectionFixture, SilentRecorderStillDisconnectsPromptly) {
  ScriptedRecorder recorder([](uint16_t, const std::vector<uint8_t>&) { return std::vector<uint8_t>{}; });
  ConnectTo(recorder.port());
  ASSERT_TRUE(PumpUntil([&] { return connection.HasWorkers(); }));
  control.Disconnect();  // returns although the recorder never answered
  EXPECT_FALSE(connection.HasWorkers());
}

using test::CountEntries;

TEST_F(ConnectionFixture, ManyCyclesLeaveNoThreadsOrDescriptors) {
  ScriptedRecorder recorder(Answer);
  ConnectTo(recorder.port());
  ASSERT_TRUE(PumpUntil([&] { return decode.Totals().records == 3; }));
  control.Disconnect();
  const int threads = CountEntries("/proc/self/task");
  const int fds = CountEntries("/proc/self/fd");
  for (int cycle = 0; cycle < 25; ++cycle) {
    const uint64_t before = decode.Totals().records;
    ConnectTo(recorder.port());
    ASSERT_TRUE(PumpUntil([&] { return decode.Totals().records == before + 3; })) << cycle;
    control.Disconnect();
  }
  // The last reset's memory trim may still be running on its short-lived thread, and one of
  // an earlier reset may have been counted before the cycles: none may be left beyond those.
  // Likewise the recorder in this process closes its end of each connection when it sees the
  // viewer's close, which may come after a count.
  EXPECT_TRUE(PumpUntil([&] { return CountEntries("/proc/self/task") <= threads; }, std::chrono::milliseconds(5000)))
      << CountEntries("/proc/self/task") << " threads, " << threads << " before";
  EXPECT_TRUE(PumpUntil([&] { return CountEntries("/proc/self/fd") <= fds; }, std::chrono::milliseconds(5000)))
      << CountEntries("/proc/self/fd") << " descriptors, " << fds << " before";
}

TEST_F(ConnectionFixture, SearchProgressTicksUntilItsLimit) {
  control.SearchMoment(0, 0);
  EXPECT_EQ(timers.running[TIMER_PROGRESS], 100);
  EXPECT_EQ(control.state(), ControlState::kSearching);
  for (int i = 0; i < 599; ++i) control.OnTimer(TIMER_PROGRESS);
  EXPECT_EQ(view.Last<outcome::SearchProgress>()->tick, 599);
  EXPECT_EQ(view.Count<outcome::SearchProgressStopped>(), 0);
  control.OnTimer(TIMER_PROGRESS);  // the 600th tick gives up
  EXPECT_EQ(view.Last<outcome::SearchProgress>()->tick, 600);
  EXPECT_EQ(timers.running.count(TIMER_PROGRESS), 0u);
  EXPECT_EQ(view.Count<outcome::SearchProgressStopped>(), 1);
  EXPECT_EQ(control.state(), ControlState::kSearchMode);
  control.OnTimer(TIMER_PROGRESS);  // ignored once stopped
  EXPECT_EQ(view.Count<outcome::SearchProgress>(), 600);
}

// A jump given before the last jump's pictures are shown goes on from where that jump landed,
// not from the picture still shown; once they are taken, from the moment shown again.
TEST_F(ConnectionFixture, AJumpBeforeTheLastLandingsPicturesGoesOnFromTheLanding) {
  std::atomic<bool> playsPictures{false};
  ScriptedRecorder recorder([&](uint16_t id, const std::vector<uint8_t>& body) {
    if (id == REQ_SEARCH_TIME) {  // found exactly where asked
      SearchResult found;
      ParseSearchTimeRequest(body.data(), body.size(), found.date, found.time);
      uint8_t answer[kSearchResultBodySize];
      WriteSearchResult(found, answer);
      return Message(RSP_SEARCH_RESULT, {answer, answer + sizeof answer});
    }
    if (id == REQ_PLAY_START) {
      std::vector<uint8_t> out = Message(ACK, Body16(REQ_PLAY_START));
      if (playsPictures) {
        const std::vector<uint8_t> pictures = ThreePictures(RSP_PLAY_MEDIA);
        out.insert(out.end(), pictures.begin(), pictures.end());
      }
      return out;
    }
    return Answer(id, body);
  });
  ConnectTo(recorder.port());
  ASSERT_TRUE(PumpUntil([&] { return decode.Totals().records == 3; }));
  control.EnterSearch();
  ASSERT_TRUE(PumpUntil([&] { return control.state() == ControlState::kSearchMode; }));
  const auto at = [](uint32_t minute, uint32_t second) {
    return PackedMoment{PackDate(2026, 12, 14), PackTime(10, minute, second)};
  };
  const auto searchedLast = [&] {
    const auto requests = recorder.ReceivedRequests();
    PackedMoment m;
    for (const auto& [id, body] : requests) {
      if (id == REQ_SEARCH_TIME) ParseSearchTimeRequest(body.data(), body.size(), m.date, m.time);
    }
    return std::pair{m.date, m.time};
  };
  const auto jump = [&](PackedMoment shown, int seconds) {
    control.JumpFrom(shown, seconds);
    ASSERT_EQ(control.state(), ControlState::kSearching);
    ASSERT_TRUE(PumpUntil([&] { return control.state() == ControlState::kPlaying; }));
  };

  const PackedMoment shown = at(30, 0);
  control.PlayFrom(shown.date, shown.time, 0);
  ASSERT_TRUE(PumpUntil([&] { return control.state() == ControlState::kPlaying; }));
  jump(shown, -60);
  EXPECT_EQ(searchedLast(), std::pair(at(29, 0).date, at(29, 0).time));
  jump(shown, -60);  // nothing of 10:29 shown yet
  EXPECT_EQ(searchedLast(), std::pair(at(28, 0).date, at(28, 0).time));

  playsPictures = true;
  const uint32_t taken = decode.Totals().records;
  jump(shown, 5);
  ASSERT_TRUE(PumpUntil([&] { return decode.Totals().records == taken + 3; }));
  EXPECT_EQ(searchedLast(), std::pair(at(28, 5).date, at(28, 5).time));
  jump(at(28, 6), 5);  // its pictures are shown: from the moment shown
  EXPECT_EQ(searchedLast(), std::pair(at(28, 11).date, at(28, 11).time));
  control.Disconnect();
}

// Requests sent at once from the window, receive and decode threads while the recorder is not
// reading pile up in the outgoing queue; none of them waits, and once the recorder reads again
// every request arrives whole, each thread's in the order it sent them.
TEST_F(ConnectionFixture, RequestsFromThreeThreadsQueueAndArriveWholeInOrder) {
  ScriptedRecorder recorder(Answer);
  ConnectTo(recorder.port());
  ASSERT_TRUE(PumpUntil([&] { return decode.Totals().records == 3; }));
  const size_t before = recorder.Received().size();
  recorder.SetReading(false);

  // Each thread sends until the queue holds bytes the socket would not take, and a little more.
  std::atomic<bool> queued{false};
  uint32_t sent[4] = {0, 0, 0, 0};
  auto sendAll = [&](uint32_t thread) {
    uint32_t extra = 0;
    for (uint32_t& seq = sent[thread]; seq < 400000 && extra < 300; ++seq) {
      ASSERT_TRUE(session.Send(BuildSearchTimeRequest(thread, seq)));
      if (queued || session.socket().WaitingBytes() > 0) queued = true, ++extra;
    }
  };
  std::thread receiveSide(sendAll, 1), decodeSide(sendAll, 2);
  sendAll(3);
  receiveSide.join();
  decodeSide.join();
  ASSERT_TRUE(queued) << "the socket took everything: the queue was never used";

  recorder.SetReading(true);
  const uint32_t total = sent[1] + sent[2] + sent[3];
  ASSERT_TRUE(PumpUntil([&] { return recorder.Received().size() == before + total; }, std::chrono::seconds(20)));
  uint32_t next[4] = {0, 0, 0, 0};
  for (const auto& [id, body] : recorder.ReceivedRequests()) {
    if (id != REQ_SEARCH_TIME) continue;
    ASSERT_EQ(body.size(), 16u);  // a search request body: date, time and eight reserved bytes
    const uint32_t thread = ReadU32LE(body.data());
    ASSERT_GE(thread, 1u);
    ASSERT_LE(thread, 3u);
    ASSERT_EQ(ReadU32LE(body.data() + 4), next[thread]) << "thread " << thread;
    ++next[thread];
  }
  for (uint32_t thread = 1; thread <= 3; ++thread) EXPECT_EQ(next[thread], sent[thread]) << "thread " << thread;
  EXPECT_EQ(session.socket().WaitingBytes(), 0u);
  EXPECT_EQ(view.Status(), "CONNECTION SUCCESS");
  control.Disconnect();
}

// A recorder that takes no request for the stall limit is given up like one that closed, while
// the operator's requests keep coming.
TEST_F(ConnectionFixture, RecorderThatStopsReadingIsReset) {
  ScriptedRecorder recorder(Answer);
  ConnectTo(recorder.port());
  ASSERT_TRUE(PumpUntil([&] { return decode.Totals().records == 3; }));
  session.socket().SetSendStallLimit(std::chrono::milliseconds(300));
  recorder.SetReading(false);
  bool queued = false;
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (int i = 0; i < 200; ++i) session.Send(BuildLoginRequest("admin", "pw"));
        queued = queued || session.socket().WaitingBytes() > 0;
        return view.Status() == "CONNECTION FAILURE";
      },
      std::chrono::seconds(20)));
  EXPECT_TRUE(queued);
  EXPECT_FALSE(connection.HasWorkers());
  EXPECT_TRUE(view.ConnectEnabled());

  recorder.SetReading(true);
  session.socket().SetSendStallLimit(RecorderSocket::kSendStallLimit);
  ConnectTo(recorder.port());
  ASSERT_TRUE(PumpUntil([&] { return decode.Totals().records == 6; }));
  control.Disconnect();
}

// The reset keeps its order and its pauses as steps of the event loop: Disconnect returns at
// once, the receive thread goes after the first pause, the display is reset after the second,
// and a Connect pressed meanwhile runs when the reset is over.
TEST(ConnectionReset, RunsItsPausesOnTheEventLoopAndConnectWaitsForIt) {
  ScriptedRecorder recorder(Answer);
  FakeTimers timers;
  Session::Options options = CountingSession(timers);
  options.pauses.afterDecodeStop = std::chrono::milliseconds(100);
  options.pauses.beforeDisplayReset = std::chrono::milliseconds(300);
  Session session(options);
  RecorderControl& control = session.control();
  test::RecordedOutcomes view(control);
  const RecorderControl::LoginFields fields{"127.0.0.1", recorder.port(), "admin", "pw"};
  Connection& connection = session.connection();
  control.Connect(fields);
  ASSERT_TRUE(PumpUntil([&] { return session.decoder().Totals().records == 3; }));

  control.Disconnect();
  EXPECT_EQ(view.Status(), "DISCONNECTED");
  EXPECT_TRUE(control.IsResetting());
  EXPECT_TRUE(control.IsBusy());
  EXPECT_FALSE(session.decoder().IsRunning()) << "the decode thread stops first";
  EXPECT_TRUE(connection.HasWorkers()) << "the receive thread goes after the first pause";
  EXPECT_EQ(view.DisplayResets(), 0);

  control.Connect(fields);  // pressed during the reset
  EXPECT_EQ(view.Status(), "DISCONNECTED");
  ASSERT_TRUE(PumpUntil([&] { return !connection.HasWorkers() || !control.IsResetting(); }));
  ASSERT_TRUE(PumpUntil([&] { return view.DisplayResets() == 1; }));
  ASSERT_TRUE(PumpUntil([&] { return session.decoder().Totals().records == 6; }));
  ASSERT_TRUE(PumpUntil([&] { return control.state() == ControlState::kLive; }));
  const std::vector<std::string> history = view.StatusHistory();
  ASSERT_GE(history.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(history.end() - 3, history.end()),
            (std::vector<std::string>{"DISCONNECTED", "PLEASE WAIT...", "CONNECTION SUCCESS"}));
  control.Disconnect();
  control.Shutdown();
  EXPECT_FALSE(connection.HasWorkers());
}

}  // namespace
}  // namespace orvix
