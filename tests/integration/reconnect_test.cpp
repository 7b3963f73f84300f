// Reconnecting by itself against the recorder simulator, with the back-off's clock stepped by
// hand: the waits between retries, the countdown and login texts the operator sees, a recorder
// stopped and started again on the same port, a login refused on a later connection, and
// nothing left behind. With reconnect off a lost link stays lost, as it always did.

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ui/status_texts.h"
#include "session/session.h"
#include "tests/support/headless_viewer.h"
#include "tests/support/request_log.h"
#include "tests/support/process_counts.h"
#include "tests/tools/support/running_recorder.h"
#include "tools/headless/event_pump.h"

namespace orvix {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;
using test::RunningRecorder;

TEST(ReconnectBackOff, WaitsDoubleToThirtySecondsWithAFifthEitherWay) {
  const std::vector<std::pair<int, seconds>> waits = {{1, seconds(1)},  {2, seconds(2)},  {3, seconds(4)},
                                                      {4, seconds(8)},  {5, seconds(16)}, {6, seconds(30)},
                                                      {7, seconds(30)}, {100, seconds(30)}};
  for (const auto& [retry, wait] : waits) EXPECT_EQ(Reconnector::BackOff(retry), wait) << "retry " << retry;
  EXPECT_EQ(Reconnector::Spread(seconds(8), 0.0), milliseconds(6400));
  EXPECT_EQ(Reconnector::Spread(seconds(8), 0.5), milliseconds(8000));
  EXPECT_EQ(Reconnector::Spread(seconds(8), 0.999999), milliseconds(9600));
}

class ReconnectTest : public ::testing::Test {
 protected:
  void Start(recorder::RecorderOptions options, bool reconnect = true) {
    recorderOptions_ = options;
    recorder_ = std::make_unique<RunningRecorder>(options);
    ASSERT_TRUE(recorder_->listening());
    recorderOptions_.port = recorder_->port();
    Session::Options o;
    // No spread: each wait is its back-off exactly.
    o.reconnect = {reconnect, [this] { return now_; }, [] { return 0.5; }, milliseconds(10)};
    viewer_ = std::make_unique<test::HeadlessViewer>(recorder_->port(), o);
  }

  void ConnectAndWatch() {
    viewer_->Connect();
    ASSERT_TRUE(PumpUntil([&] { return viewer_->outcomes.Status() == status::kConnectionSuccess; }));
    ASSERT_TRUE(WaitForPictures(10));
  }

  bool WaitForPictures(uint64_t count) {
    const uint64_t from = viewer_->decode.Totals().pictures;
    return PumpUntil([&] { return viewer_->decode.Totals().pictures >= from + count; }, milliseconds(10000));
  }

  Reconnector& reconnector() { return viewer_->control.reconnector(); }

  // Waits until a retry is waiting for its time; returns how long it waits.
  std::optional<Clock::duration> NextWait() {
    if (!PumpUntil([&] { return reconnector().dueAt().has_value(); }, milliseconds(12000))) return std::nullopt;
    return *reconnector().dueAt() - now_;
  }

  void RestartRecorder() { recorder_ = std::make_unique<RunningRecorder>(recorderOptions_); }

  bool StatusSeen(const std::string& text) const {
    const auto history = viewer_->outcomes.StatusHistory();
    return std::find(history.begin(), history.end(), text) != history.end();
  }

  Clock::time_point now_ = Clock::now();
  recorder::RecorderOptions recorderOptions_;
  std::unique_ptr<RunningRecorder> recorder_;
  std::unique_ptr<test::HeadlessViewer> viewer_;
};

struct Outage {
  seconds length;
  std::vector<seconds> waits;  // one per retry, the last one's retry finds the recorder back
};

class RecorderRestart : public ReconnectTest, public ::testing::WithParamInterface<Outage> {};

// The recorder goes away and comes back on the same port after the outage: every retry before
// that fails at once (nothing listens), each waiting its back-off; the first retry after it
// logs in and the pictures flow again, with as many threads and descriptors as before.
TEST_P(RecorderRestart, RetriesWithBackOffUntilTheRecorderIsBack) {
  const Outage outage = GetParam();
  Start(test::TestOptions());
  ConnectAndWatch();
  const int threads = test::ThreadCount();
  const int descriptors = test::DescriptorCount();

  recorder_.reset();
  const Clock::time_point down = now_;
  std::vector<seconds> waits;
  while (waits.size() < outage.waits.size()) {
    const auto wait = NextWait();
    ASSERT_TRUE(wait) << "no retry waits after " << waits.size() << " retries";
    waits.push_back(std::chrono::duration_cast<seconds>(*wait));
    now_ += *wait;
    if (!recorder_ && now_ - down >= outage.length) RestartRecorder();
    reconnector().Tick();
    if (recorder_) break;
  }
  EXPECT_EQ(waits, outage.waits);
  ASSERT_TRUE(PumpUntil([&] { return !reconnector().IsRetrying(); }, milliseconds(10000)));
  EXPECT_EQ(viewer_->outcomes.Status(), status::kConnectionSuccess);
  ASSERT_TRUE(WaitForPictures(10));
  EXPECT_TRUE(StatusSeen(status::kConnectionFailure));
  for (const seconds& wait : outage.waits) {
    EXPECT_TRUE(StatusSeen("RECONNECTING IN " + std::to_string(wait.count()) + " S")) << wait.count();
  }
  EXPECT_TRUE(StatusSeen(status::kPleaseWait));

  EXPECT_TRUE(PumpUntil([&] { return test::ThreadCount() == threads; }, milliseconds(2000)))
      << test::ThreadCount() << " threads, " << threads << " before";
  EXPECT_EQ(test::DescriptorCount(), descriptors);
}

INSTANTIATE_TEST_SUITE_P(
    Outages, RecorderRestart,
    ::testing::Values(Outage{seconds(5), {seconds(1), seconds(2), seconds(4)}},
                      Outage{seconds(70), {seconds(1), seconds(2), seconds(4), seconds(8), seconds(16), seconds(30),
                                           seconds(30)}}));

// The group shown when the link failed comes back with the retry's login chain itself: its live
// start asks for that group, and group 0 is never shown in between.
TEST_F(ReconnectTest, TheRetrysLoginChainAsksForTheGroupThatWasShown) {
  QTemporaryDir dir;
  recorder::RecorderOptions o = test::TestOptions();
  o.channels = 16;
  o.logFile = dir.filePath("requests.jsonl").toStdString();
  Start(o);
  ConnectAndWatch();
  viewer_->control.ShowGroup(2);
  ASSERT_TRUE(PumpUntil([&] { return viewer_->session.dispatcher().StreamChannelGroup() == 2; }));

  recorder_.reset();
  const auto wait = NextWait();
  ASSERT_TRUE(wait);
  RestartRecorder();  // its log starts afresh: it holds the retry's requests alone
  now_ += *wait;
  reconnector().Tick();
  ASSERT_TRUE(PumpUntil([&] { return !reconnector().IsRetrying(); }, milliseconds(10000)));
  ASSERT_TRUE(WaitForPictures(3));
  std::vector<std::string> requests;
  for (const test::LogLine& line : test::ReadRequestLog(dir.filePath("requests.jsonl"))) {
    if (line.request && line.text != "REQ_KEEP_ALIVE") requests.push_back(line.text);
  }
  EXPECT_EQ(requests, (std::vector<std::string>{"REQ_LOGIN password_length=4 user=admin", "REQ_TIME_INFO",
                                                "REQ_DEVICE_INFO", "REQ_LIVE_START group=2"}));
  EXPECT_EQ(viewer_->control.channelGroup(), 2u);
  EXPECT_EQ(viewer_->session.dispatcher().StreamChannelGroup(), 2u);
}

// The countdown counts whole seconds down to the retry.
TEST_F(ReconnectTest, CountdownShowsTheSecondsLeft) {
  recorder::RecorderOptions o = test::TestOptions();
  o.faults.closeAfterRecords = 20;
  o.faults.faultConnections = 1;
  Start(o);
  viewer_->Connect();
  ASSERT_TRUE(NextWait());
  const auto toRetry = [&](int n) { return reconnector().retry() == n; };
  ASSERT_TRUE(toRetry(1));
  EXPECT_EQ(viewer_->outcomes.Status(), "RECONNECTING IN 1 S");
  // A second failure while nobody listens: two seconds, then one left.
  recorder_.reset();
  now_ += seconds(1);
  reconnector().Tick();
  ASSERT_TRUE(PumpUntil([&] { return reconnector().retry() == 2 && reconnector().dueAt(); }));
  EXPECT_EQ(viewer_->outcomes.Status(), "RECONNECTING IN 2 S");
  now_ += milliseconds(1200);
  reconnector().Tick();
  EXPECT_EQ(viewer_->outcomes.Status(), "RECONNECTING IN 1 S");
  recorderOptions_.faults = {};
  RestartRecorder();
  now_ += milliseconds(800);
  reconnector().Tick();
  EXPECT_TRUE(PumpUntil([&] { return viewer_->outcomes.Status() == status::kConnectionSuccess; }));
}

// The recorder refuses the login on the second connection: the refusal is shown as always and
// no retry follows, however long the viewer waits.
TEST_F(ReconnectTest, RefusedLoginStopsRetrying) {
  recorder::RecorderOptions o = test::TestOptions();
  o.faults.closeAfterRecords = 20;
  o.faults.faultConnections = 1;
  o.faults.refuseLoginFrom = 2;
  Start(o);
  viewer_->Connect();
  const auto wait = NextWait();
  ASSERT_TRUE(wait);
  now_ += *wait;
  reconnector().Tick();
  ASSERT_TRUE(PumpUntil([&] { return viewer_->outcomes.Status() == "ERR WRONG PASSWORD."; }));
  EXPECT_TRUE(PumpUntil([&] { return !reconnector().IsRetrying() && !viewer_->control.IsResetting(); }));
  now_ += seconds(120);
  PumpFor(milliseconds(300));
  EXPECT_FALSE(reconnector().IsRetrying());
  EXPECT_EQ(viewer_->outcomes.Status(), "ERR WRONG PASSWORD.");
}

// Reconnect off (the default): the recorder closing the link leaves "CONNECTION FAILURE" and
// nothing more happens.
TEST_F(ReconnectTest, OffLeavesTheFailure) {
  recorder::RecorderOptions o = test::TestOptions();
  o.faults.closeAfterRecords = 20;
  Start(o, false);
  viewer_->Connect();
  ASSERT_TRUE(PumpUntil([&] { return viewer_->outcomes.Status() == status::kConnectionFailure; }));
  now_ += seconds(120);
  PumpFor(milliseconds(300));
  EXPECT_FALSE(reconnector().IsRetrying());
  EXPECT_EQ(viewer_->outcomes.Status(), status::kConnectionFailure);
  EXPECT_FALSE(viewer_->connection.IsEstablished());
}

}  // namespace
}  // namespace orvix
