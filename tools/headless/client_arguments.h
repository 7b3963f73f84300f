#pragma once
// The arguments every command-line client takes: HOST PORT --user ID, the password from
// --password-file, ORVIX_PASSWORD or a prompt (cli/password_source.h), and --verbose, read by
// the shared command line together with the client's own options.

#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/password_source.h"

namespace orvix {

struct ClientArguments {
  std::string host, port, user, password;
  bool verbose = false;  // --verbose: the diagnostic log on standard error
};

// A client's program description with the arguments every client takes put first.
inline cli::ProgramInfo ClientProgram(std::string name, std::string about, std::vector<cli::Option> own) {
  cli::ProgramInfo p;
  p.name = std::move(name);
  p.usage = "HOST PORT --user ID [--password-file FILE] [options]";
  p.about = std::move(about);
  p.positionals = {"HOST", "PORT"};
  p.options = {
      {"--user", "ID", "login ID"},
      {"--password-file", "FILE", "take the login password from the first line of FILE"},
      {"--password", "PW", "the login password on the command line, where other users of the\n"
                           "computer can read it (kept for scripts; prefer --password-file)"},
  };
  p.options.insert(p.options.end(), own.begin(), own.end());
  p.options.push_back({"--verbose", "", "write the diagnostic log (orvix.* categories) to standard error"});
  p.notes =
      "HOST is the recorder's name or address, PORT the TCP port set in its network settings\n"
      "(orvix-recorder, the simulator, uses 9000).\n"
      "Password: from --password-file, else the environment variable ORVIX_PASSWORD, else asked\n"
      "for on the terminal without echo when standard input is one; with none of them it is empty.\n"
      "Exit status: 0 when every step succeeded, 1 when one failed, 2 on a usage error.";
  return p;
}

// The connection fields of a parsed command line; false, with the reason kept in the command
// line, when PORT is not a port number or the password cannot be had. `program` names the
// warning about --password.
inline bool ReadClientArguments(cli::CommandLine& line, const std::string& program, ClientArguments& out) {
  out.host = line.Positionals().at(0);
  out.port = line.Positionals().at(1);
  out.user = line.Value("--user");
  out.verbose = line.Has("--verbose");
  const std::string& p = out.port;
  const bool digits = !p.empty() && p.size() <= 5 && p.find_first_not_of("0123456789") == std::string::npos;
  if (!digits || std::stol(p) < 1 || std::stol(p) > 65535) {
    return line.Fail("bad PORT \"" + p + "\": not a port number 1..65535");
  }
  return cli::ReadPassword(line, program, out.password);
}

}  // namespace orvix
