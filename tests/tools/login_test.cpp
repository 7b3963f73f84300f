// Login outcomes, time and device info, the unasked record range, keep-alive and debug mode,
// the limit on clients served at once, and bad input from a client.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "wire/byte_order.h"
#include "wire/error_codes.h"
#include "wire/message_ids.h"
#include "wire/packed_date_time.h"
#include "wire/response_bodies.h"
#include "tests/tools/support/recorder_client.h"
#include "tests/tools/support/running_recorder.h"

namespace orvix::test {
namespace {

using namespace std::chrono_literals;

struct LoginCase {
  const char* name;
  const char* failLogin;  // nullptr = normal checking
  const char* user;
  const char* password;
  uint16_t expectedId;
  uint16_t expectedWord;  // acknowledged id or error code
};

class LoginOutcome : public testing::TestWithParam<LoginCase> {};

TEST_P(LoginOutcome, AnswersAsConfigured) {
  const LoginCase& c = GetParam();
  auto options = TestOptions();
  if (c.failLogin) {
    const char* argv[] = {"orvix-recorder", "--fail-login", c.failLogin};
    auto parsed = recorder::ParseOptions(3, argv);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    options.failLogin = parsed.options.failLogin;
  }
  RunningRecorder recorder(options);
  ASSERT_TRUE(recorder.listening());
  RecorderClient client;
  ASSERT_TRUE(client.Connect(recorder.port()));
  ASSERT_TRUE(client.Send(BuildLoginRequest(c.user, c.password)));
  auto answer = client.Read();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->id(), c.expectedId);
  EXPECT_EQ(FirstWord(*answer), c.expectedWord);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, LoginOutcome,
    testing::Values(LoginCase{"Accepted", nullptr, "admin", "1234", ACK, REQ_LOGIN},
                    LoginCase{"UnknownUser", nullptr, "guest", "1234", RSP_ERROR, kErrUnknownUser},
                    LoginCase{"WrongPassword", nullptr, "admin", "12345", RSP_ERROR, kErrWrongPassword},
                    LoginCase{"Nak", "nak", "admin", "1234", NAK, REQ_LOGIN},
                    LoginCase{"Unauthorised", "1", "admin", "1234", RSP_ERROR, 1},
                    LoginCase{"Full", "4", "admin", "1234", RSP_ERROR, 4},
                    LoginCase{"Update", "6", "admin", "1234", RSP_ERROR, 6},
                    LoginCase{"Unknown", "255", "admin", "1234", RSP_ERROR, 255},
                    LoginCase{"Invented", "77", "admin", "1234", RSP_ERROR, 77}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecorderLogin, TimeInfoDeviceInfoAndRangeFollowTheOptions) {
  auto options = TestOptions();
  options.zoneMinutes = -90;
  ASSERT_TRUE(recorder::ParseDstRule("3.2.0.0.2,11.1.0.0.2,60", *(options.dst = TimeInfo{})));
  options.channels = 8;
  options.pal = true;
  options.recordingDays = 2;
  RunningRecorder recorder(options);
  RecorderClient client;
  ASSERT_TRUE(client.Connect(recorder.port()));
  ASSERT_TRUE(client.Send(BuildLoginRequest("admin", "1234")));
  ASSERT_TRUE(client.Read());

  ASSERT_TRUE(client.Send(BuildEmptyRequest(REQ_TIME_INFO)));
  auto time = client.Read();
  ASSERT_TRUE(time);
  ASSERT_EQ(time->id(), RSP_TIME_INFO);
  ASSERT_EQ(time->body.size(), kTimeInfoBodySize);
  uint8_t area[kTimeInfoAreaSize] = {};
  std::memcpy(area, time->body.data(), time->body.size());
  const TimeInfo t = ParseTimeInfo(area);
  EXPECT_EQ(t, (TimeInfo{static_cast<uint32_t>(-90), true, {3, 2, 0, 0, 2}, {11, 1, 0, 0, 2}, 60}));

  ASSERT_TRUE(client.Send(BuildEmptyRequest(REQ_DEVICE_INFO)));
  auto device = client.Read();
  ASSERT_TRUE(device);
  ASSERT_EQ(device->id(), RSP_DEVICE_INFO);
  ASSERT_EQ(device->body.size(), kDeviceInfoBodySize);
  uint8_t deviceBody[kDeviceInfoBodySize];
  std::memcpy(deviceBody, device->body.data(), sizeof deviceBody);
  EXPECT_EQ(ParseDeviceInfo(deviceBody).channelCount, 8u);
  EXPECT_TRUE(ParseDeviceInfo(deviceBody).isPal());

  // The range comes unasked, right behind the device info.
  auto range = client.Read();
  ASSERT_TRUE(range);
  ASSERT_EQ(range->id(), RSP_RECORD_RANGE);
  ASSERT_EQ(range->body.size(), kRecordRangeBodySize);
  uint8_t rangeBody[kRecordRangeBodySize];
  std::memcpy(rangeBody, range->body.data(), sizeof rangeBody);
  const RecordRange r = ParseRecordRange(rangeBody);
  DateTimeRecord first{}, last{};
  UnpackDateTime(r.firstDate, r.firstTime, first);
  UnpackDateTime(r.lastDate, r.lastTime, last);
  EXPECT_GT(last.year, 2000);
  EXPECT_TRUE(r.firstDate < r.lastDate) << "two days of recording span more than one date";

  // Groups beyond the channel count are refused; the keep-alive is acknowledged; the debug
  // mode is taken without an answer.
  ASSERT_TRUE(client.Send(BuildLiveStartRequest(2)));
  auto refused = client.Read();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->id(), RSP_ERROR);
  EXPECT_EQ(FirstWord(*refused), kErrInvalidChannel);
  ASSERT_TRUE(client.Send(BuildDebugModeRequest(true)));
  ASSERT_TRUE(client.Send(BuildEmptyRequest(REQ_KEEP_ALIVE)));
  auto keepAlive = client.Read();
  ASSERT_TRUE(keepAlive);
  EXPECT_EQ(keepAlive->id(), ACK);
  EXPECT_EQ(FirstWord(*keepAlive), REQ_KEEP_ALIVE);
}

TEST(RecorderLogin, RangeIsSentAgainWhenTheRecordingGrows) {
  auto options = TestOptions();
  options.rangeRefreshSeconds = 1;
  RunningRecorder recorder(options);
  RecorderClient client;
  ASSERT_TRUE(client.Connect(recorder.port()));
  ASSERT_TRUE(client.LogIn());
  auto again = client.ReadUntil(RSP_RECORD_RANGE, 2500ms);
  ASSERT_TRUE(again);
}

// A client that logged in and asked for live video of group 1.
std::unique_ptr<RecorderClient> LiveClient(uint16_t port) {
  auto c = std::make_unique<RecorderClient>();
  if (!c->Connect(port) || !c->LogIn() || !c->Send(BuildLiveStartRequest(0))) return nullptr;
  return c;
}

// Whether `client` goes on receiving live pictures: `count` of them within a few seconds.
bool KeepsStreaming(RecorderClient& client, int count) {
  for (int i = 0; i < count; ++i) {
    if (!client.ReadUntil(RSP_LIVE_MEDIA, 2000ms)) return false;
  }
  return true;
}

class ClientLimit : public testing::TestWithParam<uint32_t> {};

// As many clients as allowed are served at once, each at its own pace; one more is told
// "connection full" and hung up on, and the others never notice; once one leaves, its place
// is free.
TEST_P(ClientLimit, OneClientTooManyIsRefusedWhileTheOthersStreamAndServedOnceOneLeaves) {
  const uint32_t limit = GetParam();
  auto options = TestOptions();
  options.maxClients = limit;
  RunningRecorder recorder(options);
  std::vector<std::unique_ptr<RecorderClient>> served;
  for (uint32_t i = 0; i < limit; ++i) {
    served.push_back(LiveClient(recorder.port()));
    ASSERT_TRUE(served.back()) << "client " << i + 1;
    ASSERT_TRUE(KeepsStreaming(*served.back(), 3)) << "client " << i + 1;
  }

  RecorderClient extra;
  ASSERT_TRUE(extra.Connect(recorder.port()));
  auto full = extra.Read();
  ASSERT_TRUE(full);
  EXPECT_EQ(full->id(), RSP_ERROR);
  EXPECT_EQ(FirstWord(*full), kErrConnectionFull);
  EXPECT_FALSE(extra.Read(1000ms));
  EXPECT_TRUE(extra.closed());
  for (uint32_t i = 0; i < limit; ++i) EXPECT_TRUE(KeepsStreaming(*served[i], 30)) << "client " << i + 1;

  served.front().reset();
  std::unique_ptr<RecorderClient> next;
  // The recorder sees the first client's hang-up as the next one connects; give the hang-up
  // a moment to arrive.
  for (int attempt = 0; attempt < 20 && !next; ++attempt) {
    next = LiveClient(recorder.port());
    if (!next) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(next);
  EXPECT_TRUE(KeepsStreaming(*next, 10));
  for (uint32_t i = 1; i < limit; ++i) EXPECT_TRUE(KeepsStreaming(*served[i], 10)) << "client " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Limits, ClientLimit, testing::Values(1u, 4u),
                         [](const testing::TestParamInfo<uint32_t>& info) { return "Max" + std::to_string(info.param); });

// Bad input never brings the recorder down: it answers or closes, and serves the next client.
TEST(RecorderLogin, BadInputIsAnsweredOrClosedAndTheNextClientIsServed) {
  RunningRecorder recorder(TestOptions());
  {
    RecorderClient c;  // requests before login
    ASSERT_TRUE(c.Connect(recorder.port()));
    ASSERT_TRUE(c.Send(BuildEmptyRequest(REQ_DEVICE_INFO)));
    auto m = c.Read();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->id(), RSP_ERROR);
    EXPECT_EQ(FirstWord(*m), kErrUnauthorisedConnection);
  }
  {
    RecorderClient c;  // unknown id and a body of the wrong size: refused by NAK
    ASSERT_TRUE(c.Connect(recorder.port()));
    ASSERT_TRUE(c.LogIn());
    Request unknown = BuildEmptyRequest(REQ_KEEP_ALIVE);
    WriteU16LE(unknown.bytes.data() + 4, 150);
    ASSERT_TRUE(c.Send(unknown));
    auto nak = c.Read();
    ASSERT_TRUE(nak);
    EXPECT_EQ(nak->id(), NAK);
    EXPECT_EQ(FirstWord(*nak), 150);
    Request shortLive = BuildLiveStartRequest(0);
    WriteU32LE(shortLive.bytes.data() + 8, 2);
    shortLive.size = 22;
    ASSERT_TRUE(c.Send(shortLive));
    nak = c.Read();
    ASSERT_TRUE(nak);
    EXPECT_EQ(nak->id(), NAK);
    EXPECT_EQ(FirstWord(*nak), REQ_LIVE_START);
  }
  for (const char* fault : {"marks", "huge body"}) {
    RecorderClient c;
    ASSERT_TRUE(c.Connect(recorder.port()));
    Request r = BuildEmptyRequest(REQ_KEEP_ALIVE);
    if (std::string(fault) == "marks") WriteU16LE(r.bytes.data(), 2);
    else WriteU32LE(r.bytes.data() + 8, 0x7FFFFFFF);
    ASSERT_TRUE(c.Send(r));
    EXPECT_FALSE(c.Read(2000ms)) << fault;
    EXPECT_TRUE(c.closed()) << fault;
  }
  bool served = false;
  for (int attempt = 0; attempt < 20 && !served; ++attempt) {
    RecorderClient candidate;
    ASSERT_TRUE(candidate.Connect(recorder.port()));
    served = candidate.LogIn();
    if (!served) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(served);
}

}  // namespace
}  // namespace orvix::test
