// The command line every program shares: the parser's rules on their own, then each program's
// --help, --version, an unknown option and a bad value, as the operator types them.

#include <gtest/gtest.h>

#include <vector>

#include "cli/command_line.h"
#include "tests/programs/program_run.h"

namespace orvix::test {
namespace {

using cli::CommandLine;

// A program spec with one positional, HOST, an option --count that takes a value shown as N, a
// switch --fast and one toolkit option, -platform; the parser tests below all parse against it.
cli::ProgramInfo Sample() {
  cli::ProgramInfo p;
  p.name = "sample";
  p.positionals = {"HOST"};
  p.options = {{"--count", "N", "how many"}, {"--fast", "", "a switch"}};
  p.toolkitOptions = {"-platform"};
  return p;
}

// Puts the program name in front as the first argument, as a real argument vector has it; args is
// taken by value, so its data() stays valid for the whole Parse call.
CommandLine::Outcome Parse(CommandLine& line, std::vector<const char*> args) {
  args.insert(args.begin(), "sample");
  return line.Parse(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, ValuesSwitchesAndToolkitOptions) {
  CommandLine line(Sample());
  // The toolkit option takes offscreen with it, so host is the only positional left; --count comes
  // both as --count=3 and as --count 4.
  ASSERT_EQ(Parse(line, {"-platform", "offscreen", "host", "--count=3", "--fast", "--count", "4"}),
            CommandLine::Outcome::kRun)
      << line.error();
  long long count = 0;
  EXPECT_TRUE(line.ReadInteger("--count", 1, 9, count));
  EXPECT_EQ(count, 4);  // the last one given counts
  EXPECT_TRUE(line.Has("--fast"));
  ASSERT_EQ(line.Positionals().size(), 1u);
  EXPECT_EQ(line.Positionals()[0], "host");
}

TEST(CommandLine, UsageErrorsNameTheArgumentAndTheReason) {
  struct Case {
    std::vector<const char*> args;
    const char* told;
  };
  const std::vector<Case> cases = {
      {{"host", "--nope"}, "unknown option --nope"},
      {{"host", "--count"}, "--count needs a value"},
      {{"host", "--fast=1"}, "--fast: it takes no value"},
      {{}, "missing HOST"},
      {{"host", "more"}, "unexpected argument \"more\""},
  };
  for (const Case& c : cases) {
    // A fresh CommandLine for each case, so no error from an earlier case carries over; each usage
    // error parses to kError and Finish then returns 2.
    CommandLine line(Sample());
    EXPECT_EQ(Parse(line, c.args), CommandLine::Outcome::kError) << c.told;
    EXPECT_NE(line.error().find(c.told), std::string::npos) << line.error();
    EXPECT_EQ(line.Finish(), 2);
  }
  struct Value {
    const char* text;
    const char* told;
  };
  // Values are checked only when read: each of these parses to kRun, and ReadInteger then fails on
  // text with trailing characters (3x) or on a number past the 1..9 range (10).
  for (const Value& v : {Value{"abc", "not a whole number"}, Value{"10", "out of range 1..9"},
                         Value{"3x", "not a whole number"}}) {
    CommandLine line(Sample());
    ASSERT_EQ(Parse(line, {"host", "--count", v.text}), CommandLine::Outcome::kRun);
    long long count = 5;
    EXPECT_FALSE(line.ReadInteger("--count", 1, 9, count));
    // A refused value leaves the output variable at its prior 5.
    EXPECT_EQ(count, 5);
    EXPECT_EQ(line.error(), std::string("bad value \"") + v.text + "\" for --count: " + v.told);
  }
}

// Each program with a value it must refuse.
struct ProgramCase {
  const char* name;
  const char* path;
  // Arguments given after the program name that the program must reject with status 2; badArgument
  // is the text expected in its standard error.
  QStringList badValue;
  const char* badArgument;  // named on standard error
};

TEST(ProgramCommandLines, HelpVersionUnknownOptionAndBadValue) {
  // The viewer gets --settings with nothing after it, the probe a PORT that is not a number, snap
  // an --out name ending .xyz, and export a --from day that its month does not have.
  const std::vector<ProgramCase> programs = {
      {"orvix", ORVIX_VIEWER_PROGRAM, {"--settings"}, "--settings"},
      {"orvix-recorder", ORVIX_RECORDER_PROGRAM, {"--port", "abc"}, "--port"},
      {"orvix-probe", ORVIX_PROBE_PROGRAM, {"127.0.0.1", "abc", "--user", "admin"}, "PORT"},
      {"orvix-snap", ORVIX_SNAP_PROGRAM, {"127.0.0.1", "9000", "--out", "picture.xyz"}, "--out"},
      {"orvix-soak", ORVIX_SOAK_PROGRAM, {"--cycles", "abc"}, "--cycles"},
      {"orvix-export", ORVIX_EXPORT_PROGRAM,
       {"127.0.0.1", "9000", "--from", "2026-02-30 10:00:00", "--to", "2026-03-01 10:00:00", "--out", "a.mp4"},
       "--from"},
  };
  const QString version = QString::fromLatin1(cli::ProjectVersion());
  for (const ProgramCase& p : programs) {
    SCOPED_TRACE(p.name);
    const ProgramRun help = RunProgram(p.path, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: %1").arg(p.name))) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("--version"));

    const ProgramRun shown = RunProgram(p.path, {"--version"});
    EXPECT_EQ(shown.status, 0);
    // --version prints exactly the name, a space, the shared project version and one newline, and
    // exits 0.
    EXPECT_EQ(shown.out, QStringLiteral("%1 %2\n").arg(p.name, version));

    const ProgramRun unknown = RunProgram(p.path, {"--no-such-option"});
    // Usage errors exit with 2 and write only to standard error, the same status Finish gives in
    // the parser tests.
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.out.isEmpty());
    EXPECT_TRUE(unknown.err.contains("unknown option --no-such-option")) << unknown.err.toStdString();

    const ProgramRun bad = RunProgram(p.path, p.badValue);
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.err.contains(p.badArgument)) << bad.err.toStdString();
  }
}

TEST(ProgramCommandLines, ViewerHelpSaysWhereSettingsLive) {
  const ProgramRun help = RunProgram(ORVIX_VIEWER_PROGRAM, {"--help"});
  // The help text names the default settings path under the user's configuration folder, and the
  // --settings FILE option that overrides it.
  EXPECT_TRUE(help.out.contains("~/.config/orvix/info.ini")) << help.out.toStdString();
  EXPECT_TRUE(help.out.contains("--settings FILE"));
}

}  // namespace
}  // namespace orvix::test
