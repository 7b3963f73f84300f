#pragma once
// The link and the decode thread wired as the viewer wires them, with a headless view that
// logs in to a simulator on a loopback port as admin / 1234; nothing runs until Connect.
// Owners that give the decode thread a presenter or an audio handler of their own disconnect
// in their destructor, before those go.

#include <chrono>
#include <string>

#include "link/connection.h"
#include "link/headless_view.h"
#include "link/timer_service.h"
#include "media/decode_thread.h"

namespace orvix::test {

class NoTimers : public TimerService {
 public:
  void StartTimer(int, int) override {}
  void StopTimer(int) override {}
};

struct HeadlessViewer {
  HeadlessView view;
  NoTimers timers;
  LinkState state;
  Connection connection{view, timers, state};
  DecodeThread decode{{connection.records(), connection.decodeEvent(), state, connection.parameterSets(),
                       connection.clock(), connection, [this] { return connection.dispatcher().StreamTime(); }}};

  explicit HeadlessViewer(uint16_t port) {
    state.Initialise();
    connection.SetDecodeWorker(&decode);
    connection.SetPauses({std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
    view.connectFields = {"127.0.0.1", std::to_string(port), "admin"};
    view.loginId = "admin";
    view.loginPassword = "1234";
  }
};

}  // namespace orvix::test
