// Every way the recorder link can fail, one row each: the connection dropped at each phase of
// its life (before the login answer, inside the login chain, in the middle of a stream-info
// record, of a live record and of a playback record), garbage, one byte at a time, an
// oversize body, a recorder that stalls, and connections that never come about (refused,
// unreachable, unresolvable, never answered). For each row: the operator sees exactly the
// expected status texts, no worker thread is left, both queues are empty, and Connect works
// again at once against a healthy recorder.
//
// Drops at a chosen phase come from a relay between the viewer and the simulator that cuts
// both sides at a given message; the simulator's own fault flags give the rest.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "session/session.h"
#include "tests/support/headless_viewer.h"
#include "tests/support/recorded_outcomes.h"
#include "wire/message_ids.h"
#include "wire/packet_header.h"
#include "wire/requests.h"
#include "ui/status_texts.h"
#include "tools/headless/event_pump.h"
#include "tests/support/loopback_listener.h"
#include "tests/tools/support/running_recorder.h"
#include "tools/recorder/recorder_time.h"

namespace orvix {
namespace {

using std::chrono::milliseconds;
using test::RunningRecorder;
using test::TestOptions;

// Where the relay cuts the connection: at the `occurrence`th message `messageId` from the
// recorder, either before any of its bytes or after its header and half of its body.
struct Cut {
  uint16_t messageId = 0;
  int occurrence = 1;
  bool midBody = false;
};

// A loopback relay in front of the simulator. It serves one viewer connection at a time,
// opening a fresh connection to the simulator for each; it notes the id of every request the
// viewer sends and, once per relay, cuts both connections at the chosen message.
class Relay {
 public:
  Relay(uint16_t upstreamPort, std::optional<Cut> cut) : upstreamPort_(upstreamPort), cut_(cut) {
    listener_ = test::ListenOnLoopback(port_);
    thread_ = std::thread([this] { Run(); });
  }
  ~Relay() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }

  uint16_t port() const { return port_; }
  bool cutDone() const { return cutDone_; }
  int RequestsSeen(uint16_t id) const {
    std::lock_guard guard(lock_);
    auto it = requests_.find(id);
    return it == requests_.end() ? 0 : it->second;
  }

  static sockaddr_in Loopback(uint16_t port) { return test::LoopbackAddress(port); }

 private:
  void Run() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int viewer = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (viewer < 0) continue;
      const int recorder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a = Loopback(upstreamPort_);
      if (::connect(recorder, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) Serve(viewer, recorder);
      // The recorder's side goes first, so it is free for the next viewer when this one
      // learns of the close.
      ::close(recorder);
      ::close(viewer);
    }
  }

  // Forwards both ways until either side closes, the cut is reached or the relay stops. The
  // recorder's messages are forwarded whole, so the cut can fall at a chosen byte of one.
  void Serve(int viewer, int recorder) {
    std::vector<uint8_t> fromViewer, fromRecorder;  // bytes not yet taken apart
    std::map<uint16_t, int> seen;
    uint8_t buffer[16384];
    while (!stop_) {
      pollfd p[2] = {{viewer, POLLIN, 0}, {recorder, POLLIN, 0}};
      if (::poll(p, 2, 20) <= 0) continue;
      if (p[0].revents) {
        const ssize_t n = ::recv(viewer, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        if (!SendAll(recorder, buffer, static_cast<size_t>(n))) return;
        fromViewer.insert(fromViewer.end(), buffer, buffer + n);
        NoteRequests(fromViewer);
      }
      if (p[1].revents) {
        const ssize_t n = ::recv(recorder, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        fromRecorder.insert(fromRecorder.end(), buffer, buffer + n);
        size_t at = 0;
        while (fromRecorder.size() - at >= kPacketHeaderSize) {
          const PacketHeader h = ReadPacketHeader(fromRecorder.data() + at);
          const size_t whole = kPacketHeaderSize + h.bodyLength;
          if (fromRecorder.size() - at < whole) break;
          if (cut_ && !cutDone_ && h.messageId == cut_->messageId && ++seen[h.messageId] == cut_->occurrence) {
            const size_t keep = at + (cut_->midBody ? kPacketHeaderSize + h.bodyLength / 2 : 0);
            SendAll(viewer, fromRecorder.data(), keep);
            cutDone_ = true;
            return;
          }
          at += whole;
        }
        if (!SendAll(viewer, fromRecorder.data(), at)) return;
        fromRecorder.erase(fromRecorder.begin(), fromRecorder.begin() + static_cast<std::ptrdiff_t>(at));
      }
    }
  }

  // Counts every whole request and drops it from `bytes`.
  void NoteRequests(std::vector<uint8_t>& bytes) {
    size_t at = 0;
    while (bytes.size() - at >= kPacketHeaderSize) {
      const PacketHeader h = ReadPacketHeader(bytes.data() + at);
      if (bytes.size() - at < kPacketHeaderSize + h.bodyLength) break;
      {
        std::lock_guard guard(lock_);
        ++requests_[h.messageId];
      }
      at += kPacketHeaderSize + h.bodyLength;
    }
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  }

  static bool SendAll(int fd, const uint8_t* data, size_t n) {
    while (n > 0) {
      const ssize_t k = ::send(fd, data, n, MSG_NOSIGNAL);
      if (k <= 0) return false;
      data += k;
      n -= static_cast<size_t>(k);
    }
    return true;
  }

  uint16_t upstreamPort_;
  std::optional<Cut> cut_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> cutDone_{false};
  mutable std::mutex lock_;
  std::map<uint16_t, int> requests_;
  std::thread thread_;
};

// The viewer without a window: a connection, and a decode thread that counts the records.
// Short reset pauses keep the matrix fast; the order of the reset's steps is unchanged.
struct Viewer : test::HeadlessViewer {
  Viewer() : HeadlessViewer(0, test::CountingOnly(), milliseconds(5)) {}

  void Target(const std::string& address, uint16_t port) {
    fields.address = address;
    fields.port = port;
  }
  void ExpectIdle() {
    // The reset's steps run on timers through the event loop; let them finish.
    ASSERT_TRUE(PumpUntil([&] { return !control.IsResetting(); }, milliseconds(2000)));
    EXPECT_FALSE(control.HasWorkers());
    EXPECT_FALSE(connection.IsEstablished());
    EXPECT_TRUE(session.records().IsEmpty());
    EXPECT_FALSE(session.bytes().IsOpen());
    EXPECT_EQ(session.bytes().Held(), 0u);
    EXPECT_TRUE(outcomes.ConnectEnabled());
    EXPECT_FALSE(timers.running[TIMER_KEEPALIVE]);
  }
  // Asks for the recording one minute after its start and plays it.
  bool StartPlayback(const recorder::Recording& recording) {
    const recorder::PackedMoment at = recorder::PackSeconds(recording.First() + 60);
    control.PlayFrom(at.date, at.time, 0);
    return PumpUntil([&] { return control.state() == ControlState::kPlaying; }, milliseconds(5000));
  }
};

// What the operator sees at the end of the fault: the failure, or the stream going on.
enum class Outcome { kFailure, kStreamGoesOn, kStalled };

struct Row {
  const char* name;
  recorder::FaultOptions faults;  // the simulator's own fault flags
  std::optional<Cut> cut;         // a drop at a chosen message, through the relay
  bool playback;                  // play the recording before the fault
  Outcome outcome;
  std::vector<std::string> statuses;  // every status text, in order, from Connect on
};

const Row kRows[] = {
    {"DroppedBeforeTheLoginAnswer", {}, Cut{ACK, 1, false}, false, Outcome::kFailure,
     {status::kPleaseWait, status::kConnectionFailure}},
    {"DroppedInsideTheLoginChain", {}, Cut{RSP_DEVICE_INFO, 1, false}, false, Outcome::kFailure,
     {status::kPleaseWait, status::kConnectionSuccess, status::kConnectionFailure}},
    {"DroppedInsideAStreamInfoRecord", {}, Cut{RSP_LIVE_INFO, 1, true}, false, Outcome::kFailure,
     {status::kPleaseWait, status::kConnectionSuccess, status::kConnectionFailure}},
    {"DroppedInsideALiveRecord", {}, Cut{RSP_LIVE_MEDIA, 6, true}, false, Outcome::kFailure,
     {status::kPleaseWait, status::kConnectionSuccess, status::kConnectionFailure}},
    {"DroppedInsideAPlaybackRecord", {}, Cut{RSP_PLAY_MEDIA, 4, true}, true, Outcome::kFailure,
     {status::kPleaseWait, status::kConnectionSuccess, status::kSuccess, status::kConnectionFailure}},
    {"ClosedByTheRecorderAfterALiveRecord", {.closeAfterRecords = 6}, std::nullopt, false, Outcome::kFailure,
     {status::kPleaseWait, status::kConnectionSuccess, status::kConnectionFailure}},
    {"GarbageBetweenRecords", {.garbageAfterRecords = 6}, std::nullopt, false, Outcome::kStreamGoesOn,
     {status::kPleaseWait, status::kConnectionSuccess}},
    {"OneByteAtATime", {.dribble = true}, std::nullopt, false, Outcome::kStreamGoesOn,
     {status::kPleaseWait, status::kConnectionSuccess}},
    {"OversizeBody", {.oversizeAfterRecords = 6}, std::nullopt, false, Outcome::kFailure,
     {status::kPleaseWait, status::kConnectionSuccess, status::kConnectionFailure}},
    {"StallWithNoBytes", {.stallAfterRecords = 6}, std::nullopt, false, Outcome::kStalled,
     {status::kPleaseWait, status::kConnectionSuccess, status::kDisconnected}},
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class FaultMatrix : public testing::TestWithParam<Row> {
 protected:
  // The recorder every row connects to afterwards: no faults.
  static inline std::unique_ptr<RunningRecorder> healthy_;
  static void SetUpTestSuite() { healthy_ = std::make_unique<RunningRecorder>(TestOptions()); }
  static void TearDownTestSuite() { healthy_.reset(); }

  // Connect works again at once, against a recorder without faults.
  static void ExpectConnectWorksAgain(Viewer& v) {
    ASSERT_TRUE(healthy_->listening());
    v.Target("127.0.0.1", healthy_->port());
    v.outcomes.ClearRecords();
    const uint64_t before = v.decode.Totals().records;
    v.Connect();
    ASSERT_TRUE(v.Records(before + 3)) << "no live records after reconnecting";
    EXPECT_EQ(v.outcomes.StatusHistory(),
              (std::vector<std::string>{status::kPleaseWait, status::kConnectionSuccess}));
    v.control.Disconnect();
    EXPECT_EQ(v.outcomes.Status(), status::kDisconnected);
    v.ExpectIdle();
  }
};

TEST_P(FaultMatrix, ShowsItsStatusEndsCleanAndConnectsAgain) {
  const Row& row = GetParam();
  auto options = TestOptions();
  options.faults = row.faults;
  RunningRecorder faulty(options);
  ASSERT_TRUE(faulty.listening());
  // The relay also carries the stall row, to see the keep-alive reach the recorder.
  const bool viaRelay = row.cut || row.outcome == Outcome::kStalled;
  std::optional<Relay> relay;
  if (viaRelay) relay.emplace(faulty.port(), row.cut);

  Viewer v;
  v.Target("127.0.0.1", viaRelay ? relay->port() : faulty.port());
  v.Connect();

  if (row.playback) {
    ASSERT_TRUE(v.Records(2));
    ASSERT_TRUE(v.StartPlayback(faulty.recording()));
  }

  switch (row.outcome) {
    case Outcome::kFailure:
      ASSERT_TRUE(v.StatusBecomes(status::kConnectionFailure)) << "status: " << v.outcomes.Status();
      if (row.cut) {
        EXPECT_TRUE(relay->cutDone());
      }
      PumpFor(milliseconds(50));  // nothing else may follow the failure
      break;
    case Outcome::kStreamGoesOn:
      ASSERT_TRUE(v.Records(12, milliseconds(20000))) << "records: " << v.decode.Totals().records;
      EXPECT_TRUE(v.connection.IsEstablished());
      break;
    case Outcome::kStalled: {
      ASSERT_TRUE(v.Records(6));
      PumpFor(milliseconds(300));
      const uint64_t records = v.decode.Totals().records;
      EXPECT_TRUE(v.timers.running[TIMER_KEEPALIVE]);
      v.control.OnTimer(TIMER_KEEPALIVE);
      EXPECT_TRUE(PumpUntil([&] { return relay->RequestsSeen(REQ_KEEP_ALIVE) == 1; }, milliseconds(3000)))
          << "the keep-alive did not reach the recorder";
      EXPECT_EQ(v.decode.Totals().records, records);
      EXPECT_TRUE(v.connection.IsEstablished());
      const auto start = std::chrono::steady_clock::now();
      v.control.Disconnect();
      EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(1000)) << "Disconnect was not prompt";
      break;
    }
  }
  EXPECT_EQ(v.outcomes.StatusHistory(), row.statuses);
  if (row.outcome == Outcome::kStreamGoesOn) {
    v.control.Disconnect();
    EXPECT_EQ(v.outcomes.Status(), status::kDisconnected);
  }
  v.ExpectIdle();
  ExpectConnectWorksAgain(v);
}

INSTANTIATE_TEST_SUITE_P(Rows, FaultMatrix, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Connections that never come about. Each ends in "CONNECTION FAILURE" with nothing left
// running, and Connect then works at once.
struct NoPeerRow {
  const char* name;
  std::string address;
  bool refusingPort;  // a port on which nothing listens; else any port
};

const NoPeerRow kNoPeerRows[] = {
    {"Refused", "127.0.0.1", true},
    {"UnreachableNetwork", "255.255.255.255", false},
    {"UnresolvableName", "no-such-recorder.invalid", false},
};

void PrintTo(const NoPeerRow& row, std::ostream* out) { *out << row.name; }

class NoPeer : public testing::TestWithParam<NoPeerRow> {};

// A loopback port with nothing listening on it.
uint16_t ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = Relay::Loopback(0);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

TEST_P(NoPeer, FailsAtOnceAndConnectWorksAgain) {
  const NoPeerRow& row = GetParam();
  RunningRecorder healthy(TestOptions());
  Viewer v;
  v.Target(row.address, row.refusingPort ? ClosedPort() : 9000);
  v.Connect();
  // A slow name server may take its time; the attempt's own time-out bounds the wait.
  ASSERT_TRUE(v.StatusBecomes(status::kConnectionFailure, RecorderSocket::kConnectTimeout + milliseconds(5000)))
      << "status: " << v.outcomes.Status();
  PumpFor(milliseconds(50));
  EXPECT_EQ(v.outcomes.StatusHistory(), (std::vector<std::string>{status::kPleaseWait, status::kConnectionFailure}));
  EXPECT_EQ(v.decode.Totals().records, 0u);
  v.ExpectIdle();

  v.Target("127.0.0.1", healthy.port());
  v.outcomes.ClearRecords();
  v.Connect();
  ASSERT_TRUE(v.Records(3));
  EXPECT_EQ(v.outcomes.StatusHistory(), (std::vector<std::string>{status::kPleaseWait, status::kConnectionSuccess}));
  v.control.Disconnect();
  v.ExpectIdle();
}

INSTANTIATE_TEST_SUITE_P(Rows, NoPeer, testing::ValuesIn(kNoPeerRows),
                         [](const testing::TestParamInfo<NoPeerRow>& info) { return std::string(info.param.name); });

// A listener whose accept queue is full: the handshake is never answered, as with a host
// that is gone. Disconnect ends the pending attempt at once; left alone, the attempt times
// out into "CONNECTION FAILURE".
TEST(FaultMatrixNoAnswer, DisconnectEndsThePendingAttemptAndTheAttemptTimesOut) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = Relay::Loopback(0);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  socklen_t len = sizeof a;
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  // Fill the accept queue so that no further handshake is answered.
  std::vector<int> fillers;
  for (int i = 0; i < 2; ++i) {
    const int f = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ::connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(f);
  }
  PumpFor(milliseconds(100));

  Viewer v;
  v.Target("127.0.0.1", ntohs(a.sin_port));
  v.Connect();
  PumpFor(milliseconds(500));
  EXPECT_EQ(v.outcomes.Status(), status::kPleaseWait);
  EXPECT_FALSE(v.connection.IsEstablished());
  const auto start = std::chrono::steady_clock::now();
  v.control.Disconnect();
  EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(1000));
  EXPECT_EQ(v.outcomes.Status(), status::kDisconnected);
  v.ExpectIdle();

  v.outcomes.ClearRecords();
  v.Connect();
  EXPECT_TRUE(v.StatusBecomes(status::kConnectionFailure, RecorderSocket::kConnectTimeout + milliseconds(5000)))
      << "status: " << v.outcomes.Status();
  EXPECT_EQ(v.outcomes.StatusHistory(), (std::vector<std::string>{status::kPleaseWait, status::kConnectionFailure}));
  v.ExpectIdle();

  for (int f : fillers) ::close(f);
  ::close(listener);
}

}  // namespace
}  // namespace orvix
