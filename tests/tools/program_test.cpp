// The program itself: --help, the start-up line with the chosen port, a clean exit on SIGTERM,
// the events file.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/tools/support/recorder_client.h"

namespace orvix::test {
namespace {

// Runs `command` through the shell and reads its standard output until end of file; `status` gets
// the raw wait status from pclose (0 for a normal exit with code 0). If popen fails, the result is
// empty and `status` keeps its old value.
std::string RunToEnd(const std::string& command, int& status) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  status = ::pclose(p);
  return out;
}

TEST(RecorderProgram, HelpListsTheFlagsAndBadOptionsFail) {
  int status = -1;
  // --help must succeed and print its text on standard output.
  const std::string help = RunToEnd(std::string(ORVIX_RECORDER_PROGRAM) + " --help", status);
  EXPECT_EQ(status, 0);
  for (const char* flag : {"--port", "--user", "--password", "--fail-login", "--zone-minutes", "--dst",
                           "--channels", "--pal", "--recording-days", "--audio", "--close-after",
                           "--garbage-after", "--dribble", "--oversize-after", "--stall-after", "--stall-for",
                           "--fault-connections", "--refuse-login-from", "--stamp-jump-after", "--stamp-jump",
                           "--no-video", "--pad-key-frames", "--format-steps", "--format-step-groups", "--audio-from",
                           "--login-delay", "--quiet", "--log", "--clock-drift", "--scene", "--max-clients",
                           "--events-out"}) {
    // Plain substring match: a flag that begins another one, such as --audio within --audio-from,
    // is satisfied by either.
    EXPECT_NE(help.find(flag), std::string::npos) << flag;
  }
  // Five channels is a value the option parser refuses, so the program must exit with a nonzero
  // status.
  RunToEnd(std::string(ORVIX_RECORDER_PROGRAM) + " --channels 5 2>/dev/null", status);
  EXPECT_NE(status, 0);
}

// The events file is written before the program listens: a bind address it cannot use ends
// it right after, with the file in place; a file it cannot write ends it at once, naming it.
TEST(RecorderProgram, WritesTheEventsFileOrStopsSayingWhichFileFailed) {
  const std::string program = std::string(ORVIX_RECORDER_PROGRAM) + " --scene events --recording-days 0.1 --events-out ";
  const std::string good = testing::TempDir() + "orvix-program-events.json";
  int status = -1;
  // An unusable bind address makes the program exit with code 1, after the events file has been
  // written.
  RunToEnd(program + good + " --bind nowhere 2>/dev/null", status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  FILE* f = std::fopen(good.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char head[16] = {};
  // Reads only the first 15 bytes: the opening of a JSON array whose first object starts with a
  // camera field.
  EXPECT_EQ(std::fread(head, 1, 15, f), 15u);
  EXPECT_EQ(std::string(head), "[\n  {\"camera\": ");
  std::fclose(f);
  std::remove(good.c_str());

  const std::string bad = testing::TempDir() + "no-such-folder/events.json";
  // Standard error is merged into the captured output, so the message naming the unwritable path
  // can be checked; this failure exits with code 2.
  const std::string said = RunToEnd(program + bad + " 2>&1", status);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(said.find(bad), std::string::npos) << said;
}

TEST(RecorderProgram, PrintsItsPortServesAndExitsCleanlyOnSigterm) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // In the child, standard output goes into the pipe before exec; _exit(127) runs only if exec
  // fails and leaves the parent's test state alone.
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execl(ORVIX_RECORDER_PROGRAM, "orvix-recorder", "--port", "0", "--bind", "127.0.0.1", "--quiet",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  // Port 0 lets the system pick a port, so the real one is read from the first output line, after
  // " port "; stoi stops at the first non-digit.
  FILE* in = ::fdopen(out[0], "r");
  char line[512] = {};
  ASSERT_NE(std::fgets(line, sizeof line, in), nullptr);
  const std::string first = line;
  const size_t at = first.find(" port ");
  ASSERT_NE(at, std::string::npos) << first;
  const int port = std::stoi(first.substr(at + 6));
  EXPECT_GT(port, 0);

  {
    RecorderClient client;
    ASSERT_TRUE(client.Connect(static_cast<uint16_t>(port)));
    EXPECT_TRUE(client.LogIn());
  }
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // SIGTERM has to end the program with a normal exit and code 0, not with death by the signal.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::fclose(in);
}

}  // namespace
}  // namespace orvix::test
