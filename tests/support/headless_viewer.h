#pragma once
// The session as the viewer builds it, driven through its recorder control without a window:
// it logs in to a simulator on a loopback port as admin / 1234, with window timers that never
// tick by themselves (what was asked of them is kept) and a reset without pauses unless told;
// nothing runs until Connect. Everything the control tells is recorded. The control,
// connection and decode thread are named as the tests use them. Owners that give the decode
// thread a presenter of their own disconnect in their destructor, before it goes.

#include <chrono>
#include <map>
#include <string>

#include "session/session.h"
#include "tests/support/recorded_outcomes.h"
#include "tools/headless/event_pump.h"

namespace orvix::test {

// Window timers that never tick by themselves and keep what was asked of them: the period of
// each timer running (0 for one stopped), and how often each was started.
class RecordingTimers : public TimerService {
 public:
  void StartTimer(int id, int periodMs) override { running[id] = periodMs, ++starts[id]; }
  void StopTimer(int id) override { running.erase(id); }
  std::map<int, int> running;
  std::map<int, int> starts;
};

struct HeadlessViewer {
  RecordingTimers timers;
  Session session;
  StreamState& state;
  RecorderControl& control;
  Connection& connection;
  DecodeThread& decode;
  RecordedOutcomes outcomes{control};
  // What Connect hands in.
  RecorderControl::LoginFields fields;

  // `resetPauses`: both pauses of the reset (the matrix keeps them short, not none).
  explicit HeadlessViewer(uint16_t port, Session::Options options = {},
                          std::chrono::milliseconds resetPauses = std::chrono::milliseconds(0))
      : session(ForTests(options, timers, resetPauses)),
        state(session.state()),
        control(session.control()),
        connection(session.connection()),
        decode(session.decoder()),
        fields{"127.0.0.1", port, "admin", "1234"} {}

  void Connect() { control.Connect(fields); }
  bool Records(uint64_t n, std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
    return PumpUntil([&] { return decode.Totals().records >= n; }, timeout);
  }
  bool StatusBecomes(const std::string& text, std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
    return PumpUntil([&] { return outcomes.Status() == text; }, timeout);
  }

 private:
  static Session::Options ForTests(Session::Options options, TimerService& timers,
                                   std::chrono::milliseconds resetPauses) {
    if (options.timers == nullptr) options.timers = &timers;
    options.pauses.afterDecodeStop = resetPauses;
    options.pauses.beforeDisplayReset = resetPauses;
    return options;
  }
};

// A session's options for a decode thread that only counts the records it takes.
inline Session::Options CountingOnly() {
  Session::Options o;
  o.decodePictures = false;
  return o;
}

}  // namespace orvix::test
