#pragma once
// The arguments every command-line client takes: HOST PORT --user ID --password PW and the
// client's own --flags.

#include <map>
#include <set>
#include <string>

namespace orvix {

struct ClientArguments {
  std::string host, port, user, password;
  bool verbose = false;  // --verbose: the diagnostic log on standard error
  std::map<std::string, std::string> flags;  // "--name" -> value, for the names a tool takes

  std::string Flag(const std::string& name, const std::string& byDefault) const {
    auto it = flags.find(name);
    return it == flags.end() ? byDefault : it->second;
  }
};

// False on --help, an unknown flag, a flag without its value, or a missing HOST or PORT.
// --verbose takes no value.
inline bool ParseClientArguments(int argc, char** argv, const std::set<std::string>& toolFlags,
                                 ClientArguments& out) {
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--verbose") {
      out.verbose = true;
    } else if (a.rfind("--", 0) == 0) {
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

}  // namespace orvix
