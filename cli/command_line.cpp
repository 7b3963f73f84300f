/*
 * Parses argv against a program's option table into positional arguments and (name, value) pairs,
 * and formats the help, version and error texts. Parse sets the outcome; the Read, Refuse and Fail
 * helpers can later turn it into kError. Finish prints what the final outcome calls for and
 * returns the exit status. Errors stick: only the first reason is kept.
 */
#include "cli/command_line.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace orvix::cli {
namespace {

// Help text starts at column 25; an option head of 24 characters or more is given a line of its
// own.
constexpr size_t kHelpColumn = 25;

const Option kHelp{"--help", "", "print this help and exit"};
const Option kVersion{"--version", "", "print the program's name and version and exit"};

// Each help line is padded to kHelpColumn, the first beside the option's head, e.g. "  --port N"
// followed by spaces up to column 25.
void AppendOption(std::string& out, const Option& o) {
  if (o.name.empty()) {  // a heading between groups of options
    out += "\n" + o.help + "\n";
    return;
  }
  std::string head = "  " + o.name;
  if (!o.valueName.empty()) head += " " + o.valueName;
  std::istringstream lines(o.help);
  std::string line;
  bool first = true;
  // The + 1 leaves at least one space between the head and the help.
  if (head.size() + 1 > kHelpColumn) {
    out += head + "\n";
    head.clear();
  }
  while (std::getline(lines, line)) {
    std::string lead = first ? head : std::string();
    // resize pads with spaces, so continuation lines start with 25 spaces.
    lead.resize(kHelpColumn, ' ');
    out += lead + line + "\n";
    first = false;
  }
  // An option with empty help prints only its head.
  if (first) out += head + "\n";
}

}  // namespace

const char* ProjectVersion() { return ORVIX_PROJECT_VERSION; }

CommandLine::CommandLine(ProgramInfo info) : info_(std::move(info)) {}

const Option* CommandLine::Find(const std::string& name) const {
  for (const Option& o : info_.options) {
    // Entries with empty names are headings and never match.
    if (!o.name.empty() && o.name == name) return &o;
  }
  return nullptr;
}

CommandLine::Outcome CommandLine::Parse(int argc, const char* const* argv) {
  outcome_ = Outcome::kRun;
  bool optionsEnded = false;
  // The loop stops at the first error, so its reason is the one reported.
  for (int i = 1; i < argc && outcome_ == Outcome::kRun; ++i) {
    const std::string arg = argv[i];
    // A lone "-", any argument not starting with '-', and every argument after "--" are
    // positional.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      positionals_.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Help and version return at once; later arguments are not checked.
    if (arg == kHelp.name || arg == "-h") {
      outcome_ = Outcome::kHelp;
      return outcome_;
    }
    if (arg == kVersion.name) {
      outcome_ = Outcome::kVersion;
      return outcome_;
    }
    bool toolkit = false;
    // Names match exactly; each one takes the next argument, if there is one, as its value, and
    // neither is recorded.
    for (const std::string& t : info_.toolkitOptions) toolkit = toolkit || arg == t;
    if (toolkit) {
      if (i + 1 < argc) ++i;
      continue;
    }
    // Splits at the first '=', so the value may itself contain '='.
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const Option* option = Find(name);
    if (option == nullptr) {
      Fail("unknown option " + name);
    } else if (option->valueName.empty()) {
      if (equals != std::string::npos) Refuse(name, "it takes no value");
      else given_.emplace_back(name, std::string());
    } else if (equals != std::string::npos) {
      given_.emplace_back(name, arg.substr(equals + 1));
    } else if (i + 1 < argc) {
      // The next argument is taken as the value even if it starts with '-', as in "--offset -3".
      given_.emplace_back(name, argv[++i]);
    } else {
      Fail("option " + name + " needs a value (" + option->valueName + ")");
    }
  }
  // Positional counts are checked only when the options parsed cleanly.
  if (outcome_ != Outcome::kRun) return outcome_;
  if (positionals_.size() < info_.positionals.size()) {
    // Names the first missing positional: with two expected and one given, the second.
    Fail("missing " + info_.positionals[positionals_.size()]);
  } else if (positionals_.size() > info_.positionals.size()) {
    Fail("unexpected argument \"" + positionals_[info_.positionals.size()] + "\"");
  }
  return outcome_;
}

bool CommandLine::Has(const std::string& name) const {
  for (const auto& [n, v] : given_) {
    if (n == name) return true;
  }
  return false;
}

std::string CommandLine::Value(const std::string& name, const std::string& byDefault) const {
  // Searches from the end, so the last of a repeated option counts.
  for (auto it = given_.rbegin(); it != given_.rend(); ++it) {
    if (it->first == name) return it->second;
  }
  return byDefault;
}

bool CommandLine::ReadInteger(const std::string& name, long long low, long long high, long long& out) {
  // An absent option returns true and leaves out untouched.
  if (!Has(name)) return true;
  const std::string text = Value(name);
  long long v = 0;
  // from_chars rejects a leading '+' or whitespace, and overflow gives an error code; each is
  // reported as not a whole number.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Trailing text, as in "12x", is rejected too.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
    return Refuse(name, "not a whole number");
  }
  if (v < low || v > high) {
    return Refuse(name, "out of range " + std::to_string(low) + ".." + std::to_string(high));
  }
  out = v;
  return true;
}

bool CommandLine::ReadNumber(const std::string& name, double low, double high, double& out) {
  if (!Has(name)) return true;
  const std::string text = Value(name);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // strtod also takes forms such as "1e3" and leading whitespace; "inf" and "nan" parse but are
  // rejected by isfinite.
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v)) {
    return Refuse(name, "not a number");
  }
  if (v < low || v > high) {
    std::ostringstream range;
    range << "out of range " << low << ".." << high;
    return Refuse(name, range.str());
  }
  out = v;
  return true;
}

bool CommandLine::Refuse(const std::string& name, const std::string& reason) {
  // Quotes the last value given for the option.
  return Fail("bad value \"" + Value(name) + "\" for " + name + ": " + reason);
}

bool CommandLine::Fail(const std::string& reason) {
  if (outcome_ != Outcome::kError) error_ = reason;  // the first error is the one told
  outcome_ = Outcome::kError;
  return false;
}

std::string CommandLine::HelpText() const {
  std::string out = "Usage: " + info_.name + (info_.usage.empty() ? "" : " " + info_.usage) + "\n";
  if (!info_.about.empty()) out += "\n" + info_.about + "\n";
  // Programs with many options group them under headings; the others get one.
  if (info_.options.empty() || !info_.options.front().name.empty()) out += "\nOptions:\n";
  for (const Option& o : info_.options) AppendOption(out, o);
  AppendOption(out, kHelp);
  AppendOption(out, kVersion);
  if (!info_.notes.empty()) out += "\n" + info_.notes + "\n";
  return out;
}

std::string CommandLine::VersionText() const { return info_.name + " " + ProjectVersion() + "\n"; }

int CommandLine::Finish() const {
  switch (outcome_) {
    case Outcome::kHelp:
      std::fputs(HelpText().c_str(), stdout);
      return 0;
    case Outcome::kVersion:
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    case Outcome::kError:
      // Usage errors exit with status 2.
      std::fprintf(stderr, "%s: %s (see %s --help)\n", info_.name.c_str(), error_.c_str(), info_.name.c_str());
      return 2;
    case Outcome::kRun:
      break;
  }
  return 0;
}

}  // namespace orvix::cli
