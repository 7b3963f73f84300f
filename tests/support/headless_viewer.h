#pragma once
// The session as the viewer builds it, driven by a headless view that logs in to a simulator
// on a loopback port as admin / 1234, with window timers that never tick by themselves and a
// reset without pauses; nothing runs until Connect. The view state, connection and decode
// thread are named as the tests use them. Owners that give the decode thread a presenter of
// their own disconnect in their destructor, before it goes.

#include <chrono>
#include <string>

#include "session/session.h"
#include "tools/headless/headless_view.h"

namespace orvix::test {

class NoTimers : public TimerService {
 public:
  void StartTimer(int, int) override {}
  void StopTimer(int) override {}
};

struct HeadlessViewer {
  HeadlessView view;
  NoTimers timers;
  Session session;
  ViewState& state;
  Connection& connection;
  DecodeThread& decode;

  explicit HeadlessViewer(uint16_t port, Session::Options options = {})
      : session(view, ForTests(options, timers)),
        state(session.state()),
        connection(session.connection()),
        decode(session.decoder()) {
    view.connectFields = {"127.0.0.1", std::to_string(port), "admin"};
    view.loginId = "admin";
    view.loginPassword = "1234";
  }

 private:
  static Session::Options ForTests(Session::Options options, TimerService& timers) {
    if (options.timers == nullptr) options.timers = &timers;
    options.pauses = {std::chrono::milliseconds(0), std::chrono::milliseconds(0)};
    return options;
  }
};

}  // namespace orvix::test
