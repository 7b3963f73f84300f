// A refused login against a recorder that serves one client at a time: the refusal gives the
// link up by itself (the reset, as after any other failure), the refusal's text stays in the
// status field, Connect comes back, and the recorder is free at once for the next client and
// for a second try with the right password.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/session.h"
#include "tests/support/headless_viewer.h"
#include "tests/support/link_fixture.h"
#include "tests/support/scripted_recorder.h"
#include "tools/headless/event_pump.h"
#include "wire/media_record.h"
#include "wire/message_ids.h"

namespace orvix {
namespace {

using test::Message;
using test::ScriptedRecorder;

std::vector<uint8_t> Body16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8), 0, 0}; }

// Logs in the password "pw" and streams one key frame on live start; any other password
// gets `refusal`.
ScriptedRecorder::Responder RefusingRecorder(std::vector<uint8_t> refusal) {
  return [refusal](uint16_t id, const std::vector<uint8_t>& body) {
    switch (id) {
      case REQ_LOGIN:
        return std::string(reinterpret_cast<const char*>(body.data()) + 40) == "pw" ? Message(ACK, Body16(REQ_LOGIN))
                                                                                     : refusal;
      case REQ_TIME_INFO: {
        uint8_t t[kTimeInfoBodySize];
        WriteTimeInfo(TimeInfo{}, t);
        return Message(RSP_TIME_INFO, {t, t + sizeof t});
      }
      case REQ_DEVICE_INFO: {
        uint8_t d[kDeviceInfoBodySize];
        WriteDeviceInfo({16, 0}, d);
        return Message(RSP_DEVICE_INFO, {d, d + sizeof d});
      }
      case REQ_LIVE_START: {
        std::vector<uint8_t> payload, record;
        const uint8_t unit[] = {0x65, 1, 2, 3};
        AppendLengthPrefixedUnit(payload, unit, sizeof unit);
        WriteMediaRecord({kStreamTypeVideo, 0, SAMPLE_SYNC_POINT, 0, true}, payload.data(), payload.size(), record);
        return Message(RSP_LIVE_MEDIA, record);
      }
      default:
        return std::vector<uint8_t>{};
    }
  };
}

// One viewer's link without a window, as the tools build it.
struct Client : test::HeadlessViewer {
  Client(uint16_t port, const std::string& password) : HeadlessViewer(port, test::CountingOnly()) {
    fields.password = password;
  }
  bool LoggedIn() {
    return PumpUntil([&] { return decode.Totals().records >= 1 && outcomes.Status() == "CONNECTION SUCCESS"; });
  }
  // Given up and reset: no threads, no socket, the byte queue closed.
  bool Idle() {
    return PumpUntil([&] {
      return !control.IsResetting() && !control.HasWorkers() && !connection.IsEstablished() && !session.bytes().IsOpen();
    });
  }
};

TEST(LoginRefusal, GivesTheLinkUpAndTheRecorderServesTheNextClient) {
  struct Case {
    const char* what;
    std::vector<uint8_t> refusal;
    std::string status;
    std::vector<std::string> boxes;  // opened once the reset is over
  } cases[] = {
      {"wrong password", Message(RSP_ERROR, Body16(3)), "ERR WRONG PASSWORD.", {"ERR WRONG PASSWORD."}},
      {"connection full", Message(RSP_ERROR, Body16(4)), "ERR CONNECTION FULL.", {"ERR CONNECTION FULL."}},
      {"an error without a code", Message(RSP_ERROR, {}), "ERR UNKNWON.", {"ERR UNKNWON."}},
      {"a NAK of the login", Message(NAK, Body16(REQ_LOGIN)), "CONNECTION FAILURE", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedRecorder recorder(RefusingRecorder(c.refusal));
    Client refused(recorder.port(), "nope");
    refused.Connect();
    ASSERT_TRUE(PumpUntil([&] { return refused.outcomes.Status() == c.status; })) << refused.outcomes.Status();
    // Nobody presses Disconnect: the refusal alone ends the link.
    ASSERT_TRUE(refused.Idle());
    EXPECT_TRUE(refused.outcomes.ConnectEnabled());
    EXPECT_EQ(refused.outcomes.StatusHistory(), (std::vector<std::string>{"PLEASE WAIT...", c.status}));
    EXPECT_EQ(refused.outcomes.MessageBoxes(), c.boxes);

    // The recorder takes one client at a time; it is free for the next one.
    Client next(recorder.port(), "pw");
    next.Connect();
    ASSERT_TRUE(next.LoggedIn()) << next.outcomes.Status();
    EXPECT_EQ(recorder.Accepted(), 2);
    next.control.Disconnect();

    // And the refused operator's second try, with the right password, works at once.
    refused.fields.password = "pw";
    refused.Connect();
    ASSERT_TRUE(refused.LoggedIn()) << refused.outcomes.Status();
    EXPECT_EQ(recorder.Accepted(), 3);
    refused.control.Disconnect();
    EXPECT_TRUE(refused.Idle());
  }
}

}  // namespace
}  // namespace orvix
