#pragma once
// One program's command line: its options as a table, read the same way by every Orvix
// program. --help prints the usage to standard output and --version the program's name and
// version, both ending the program with status 0; an unknown option, a missing value or a
// value a program refuses is told on standard error, naming the argument and the reason, and
// ends the program with status 2.
//
// Options are written "--name VALUE" or "--name=VALUE"; a switch takes no value. The last of
// a repeated option counts.

#include <string>
#include <vector>

namespace orvix::cli {

struct Option {
  std::string name;       // "--port"
  std::string valueName;  // "N"; empty for a switch
  std::string help;       // may hold several lines
};

struct ProgramInfo {
  std::string name;                      // "orvix-probe"
  std::string usage;                     // after the name: "HOST PORT --user ID [options]"
  std::string about;                     // what the program does, one paragraph or more
  std::vector<std::string> positionals;  // names of the arguments it needs, in order
  std::vector<Option> options;           // --help and --version are added by the parser
  // Single-dash options that belong to the window toolkit ("-platform"): let through, with
  // the value that follows each, for the toolkit to read.
  std::vector<std::string> toolkitOptions;
  std::string notes;  // printed after the options: files, exit statuses
};

// The project's version, "0.1.0.0".
const char* ProjectVersion();

class CommandLine {
 public:
  enum class Outcome { kRun, kHelp, kVersion, kError };

  explicit CommandLine(ProgramInfo info);

  Outcome Parse(int argc, const char* const* argv);

  bool Has(const std::string& name) const;
  std::string Value(const std::string& name, const std::string& byDefault = {}) const;
  const std::vector<std::string>& Positionals() const { return positionals_; }

  // The value of an option given on the command line, checked against a range; the variable
  // keeps its default when the option is absent. False, with the reason kept, on a value out
  // of range or not a number.
  bool ReadInteger(const std::string& name, long long low, long long high, long long& out);
  bool ReadNumber(const std::string& name, double low, double high, double& out);
  template <typename T>
  bool Read(const std::string& name, long long low, long long high, T& out) {
    long long v = static_cast<long long>(out);
    if (!ReadInteger(name, low, high, v)) return false;
    out = static_cast<T>(v);
    return true;
  }

  // Keeps the reason a program refuses an option's value; always false.
  bool Refuse(const std::string& name, const std::string& reason);
  // Keeps a usage error not tied to one option's value; always false.
  bool Fail(const std::string& reason);

  Outcome outcome() const { return outcome_; }
  const std::string& error() const { return error_; }
  std::string HelpText() const;
  std::string VersionText() const;

  // Prints what the outcome asks for and gives the exit status: the usage or the version on
  // standard output and 0, or the error on standard error and 2.
  int Finish() const;

 private:
  const Option* Find(const std::string& name) const;

  ProgramInfo info_;
  Outcome outcome_ = Outcome::kRun;
  std::string error_;
  std::vector<std::string> positionals_;
  std::vector<std::pair<std::string, std::string>> given_;  // name, value ("" for a switch)
};

}  // namespace orvix::cli
