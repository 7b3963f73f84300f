#pragma once
// What the command-line clients share: their arguments (HOST PORT --user ID --password PW
// and their own --flags) and a connection to the recorder driven by a headless view, with
// real window timers on the Qt event loop.

#include <map>
#include <set>
#include <string>

#include "link/connection.h"
#include "link/headless_view.h"
#include "link/qt_timer_service.h"

namespace orvix {

struct ClientArguments {
  std::string host, port, user, password;
  std::map<std::string, std::string> flags;  // "--name" -> value, for the names a tool takes

  std::string Flag(const std::string& name, const std::string& byDefault) const {
    auto it = flags.find(name);
    return it == flags.end() ? byDefault : it->second;
  }
};

// False on --help, an unknown flag, a flag without its value, or a missing HOST or PORT.
inline bool ParseClientArguments(int argc, char** argv, const std::set<std::string>& toolFlags,
                                 ClientArguments& out) {
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--", 0) == 0) {
      if (i + 1 >= argc) return false;
      const std::string value = argv[++i];
      if (a == "--user") out.user = value;
      else if (a == "--password") out.password = value;
      else if (toolFlags.count(a)) out.flags[a] = value;
      else return false;
    } else if (positional == 0) {
      out.host = a, ++positional;
    } else if (positional == 1) {
      out.port = a, ++positional;
    } else {
      return false;
    }
  }
  return positional == 2;
}

// The link as the viewer runs it, with the login fields taken from the arguments.
class HeadlessLink {
 public:
  HeadlessLink(HeadlessView& view, const ClientArguments& args)
      : timers_([this](int id) { connection_.OnTimer(id); }), connection_(view, timers_, state_) {
    state_.Initialise();
    view.printStatus = true;
    view.connectFields = {args.host, args.port, args.user};
    view.loginId = args.user;
    view.loginPassword = args.password;
  }

  LinkState& state() { return state_; }
  Connection& connection() { return connection_; }

 private:
  LinkState state_;
  QtTimerService timers_;
  Connection connection_;
};

}  // namespace orvix
