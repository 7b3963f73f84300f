#pragma once
// A client of the recorder without a window: the session and its recorder control, with the
// login fields from the command line and real window timers on the Qt event loop. Every outcome
// the control tells is kept, and with printStatus each status is printed as the form would
// show it.

#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "session/diagnostics.h"
#include "session/session.h"
#include "tools/headless/client_arguments.h"
#include "ui/status_texts.h"

namespace orvix {

class HeadlessClient {
 public:
  HeadlessClient(const ClientArguments& args, const Session::Options& options) : args_(args), session_(options) {
    if (args.verbose) EnableVerboseDiagnostics();
    session_.control().AddListener([this](const ControlOutcome& outcome) {
      outcomes_.push_back(outcome);
      if (const auto* status = std::get_if<outcome::Status>(&outcome); status && printStatus) {
        std::printf("status: %s\n", status::Text(*status).c_str());
        std::fflush(stdout);
      }
    });
  }

  bool printStatus = true;

  Session& session() { return session_; }
  RecorderControl& control() { return session_.control(); }
  // What the control has told so far, in order.
  const std::vector<ControlOutcome>& outcomes() const { return outcomes_; }
  // The last status as the form would show it ("" before any).
  std::string Status() const {
    for (auto it = outcomes_.rbegin(); it != outcomes_.rend(); ++it) {
      if (const auto* status = std::get_if<outcome::Status>(&*it)) return status::Text(*status);
    }
    return {};
  }

  // Logs in with the command line's fields.
  void Connect() {
    control().Connect({args_.host, std::stoll(args_.port), args_.user, args_.password});
  }

  // Disconnects, and ends the event loop once the reset has run its course.
  void DisconnectAndQuit() {
    control().Disconnect();
    control().WhenIdle([] { QCoreApplication::quit(); });
  }

 private:
  ClientArguments args_;
  std::vector<ControlOutcome> outcomes_;
  Session session_;  // last: it tells the outcomes above until it is gone
};

}  // namespace orvix
