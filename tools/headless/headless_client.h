#pragma once
// A client of the recorder without a window: the session driven by a headless view whose
// connect and login fields come from the command line, with real window timers on the Qt
// event loop. Status texts are printed as they change.

#include <QCoreApplication>

#include "session/diagnostics.h"
#include "session/session.h"
#include "tools/headless/client_arguments.h"
#include "tools/headless/headless_view.h"

namespace orvix {

class HeadlessClient {
 public:
  HeadlessClient(const ClientArguments& args, const Session::Options& options) : session_(view_, options) {
    if (args.verbose) EnableVerboseDiagnostics();
    view_.printStatus = true;
    view_.connectFields = {args.host, args.port, args.user};
    view_.loginId = args.user;
    view_.loginPassword = args.password;
  }

  HeadlessView& view() { return view_; }
  Session& session() { return session_; }

  // Disconnects, and ends the event loop once the reset has run its course.
  void DisconnectAndQuit() {
    session_.connection().Disconnect();
    session_.connection().WhenIdle([] { QCoreApplication::quit(); });
  }

 private:
  HeadlessView view_;  // first: the session acts on it until the session is gone
  Session session_;
};

}  // namespace orvix
