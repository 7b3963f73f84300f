#pragma once
// The session as the viewer builds it, driven through its recorder control without a window:
// it logs in to a simulator on a loopback port as admin / 1234, with window timers that never
// tick by themselves and a reset without pauses; nothing runs until Connect. Everything the
// control tells is recorded. The control, connection and decode thread are named as the tests
// use them. Owners that give the decode thread a presenter of their own disconnect in their
// destructor, before it goes.

#include <chrono>
#include <string>

#include "session/session.h"
#include "tests/support/recorded_outcomes.h"

namespace orvix::test {

class NoTimers : public TimerService {
 public:
  void StartTimer(int, int) override {}
  void StopTimer(int) override {}
};

struct HeadlessViewer {
  NoTimers timers;
  Session session;
  StreamState& state;
  RecorderControl& control;
  Connection& connection;
  DecodeThread& decode;
  RecordedOutcomes outcomes{control};
  // What Connect hands in.
  RecorderControl::LoginFields fields;

  explicit HeadlessViewer(uint16_t port, Session::Options options = {})
      : session(ForTests(options, timers)),
        state(session.state()),
        control(session.control()),
        connection(session.connection()),
        decode(session.decoder()),
        fields{"127.0.0.1", port, "admin", "1234"} {}

  void Connect() { control.Connect(fields); }

 private:
  static Session::Options ForTests(Session::Options options, TimerService& timers) {
    if (options.timers == nullptr) options.timers = &timers;
    options.pauses.afterDecodeStop = std::chrono::milliseconds(0);
    options.pauses.beforeDisplayReset = std::chrono::milliseconds(0);
    return options;
  }
};

}  // namespace orvix::test
