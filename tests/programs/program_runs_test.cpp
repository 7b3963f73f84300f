// The client programs against a simulator over loopback: orvix-probe's exit status when the
// live video stops or the login fails, orvix-snap's picture format, and where the simulator
// program listens when not told.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "tests/programs/program_run.h"
#include "tools/recorder/in_process_recorder.h"

namespace orvix::test {
namespace {

recorder::RecorderOptions LoopbackRecorder() {
  recorder::RecorderOptions o;
  o.port = 0;
  o.quiet = true;
  o.gopFrames = 10;
  return o;
}

// The login as scripts give it: the password in a file of the test's own.
QStringList Login(uint16_t port, const char* password = "1234") {
  static QTemporaryDir dir;
  const QString file = dir.filePath(QString::fromLatin1(password) + ".txt");
  QFile f(file);
  if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(password) + "\n");
  return {"127.0.0.1", QString::number(port), "--user", "admin", "--password-file", file};
}

TEST(ProbeProgram, SucceedsOnLiveVideoAndFailsWhenItStopsOrTheLoginFails) {
  recorder::InProcessRecorder good(LoopbackRecorder());
  ASSERT_TRUE(good.listening());
  const ProgramRun ok = RunProgram(ORVIX_PROBE_PROGRAM, Login(good.port()) << "--seconds" << "1");
  EXPECT_EQ(ok.status, 0) << ok.err.toStdString();
  EXPECT_TRUE(ok.out.contains("device: 16 channels, NTSC")) << ok.out.toStdString();

  // A recorder that keeps the connection open but sends nothing more after a second.
  recorder::RecorderOptions stalling = LoopbackRecorder();
  stalling.faults.stallAfterRecords = 30;
  recorder::InProcessRecorder stalled(stalling);
  ASSERT_TRUE(stalled.listening());
  const ProgramRun stopped = RunProgram(ORVIX_PROBE_PROGRAM, Login(stalled.port()) << "--seconds" << "20");
  EXPECT_EQ(stopped.status, 1);
  EXPECT_TRUE(stopped.err.contains("the live video stopped after")) << stopped.err.toStdString();

  const ProgramRun refused = RunProgram(ORVIX_PROBE_PROGRAM, Login(good.port(), "wrong") << "--seconds" << "1");
  EXPECT_EQ(refused.status, 1);
  EXPECT_FALSE(refused.out.contains("device:")) << refused.out.toStdString();
  EXPECT_FALSE(refused.out.contains("recording:")) << refused.out.toStdString();
}

// The password need not stand on a command line that every user can read: it comes from a
// file's first line, from ORVIX_PASSWORD, or from a prompt on the terminal that does not echo
// it. --password still works for the scripts that use it, with a warning.
TEST(ClientPassword, FromAFileTheEnvironmentOrAPromptAndTheCommandLineWarns) {
  recorder::RecorderOptions options = LoopbackRecorder();
  options.password = "s3cret-pw";  // found in no other line the probe prints
  recorder::InProcessRecorder recorder(options);
  ASSERT_TRUE(recorder.listening());
  const QStringList target{"127.0.0.1", QString::number(recorder.port()), "--user", "admin", "--seconds", "0.5"};
  QTemporaryDir dir;
  const QString file = dir.filePath("pw");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("s3cret-pw\r\nthe second line is not read\n");
  f.close();
  const QString warning = "--password can be read by other users";

  struct Case {
    const char* how;
    QStringList extra;
    std::vector<std::string> environment;
    int status;
    const char* err;  // what standard error says ("" for nothing in particular)
  } cases[] = {
      {"a file's first line", {"--password-file", file}, {}, 0, ""},
      {"the environment", {}, {"ORVIX_PASSWORD=s3cret-pw"}, 0, ""},
      {"the file before the environment", {"--password-file", file}, {"ORVIX_PASSWORD=wrong"}, 0, ""},
      {"the command line, with a warning", {"--password", "s3cret-pw"}, {}, 0, "warning: --password can be read"},
      {"a wrong one in the environment", {}, {"ORVIX_PASSWORD=wrong"}, 1, ""},
      {"a file that cannot be read", {"--password-file", dir.filePath("missing")}, {}, 2, "--password-file"},
      {"both on the command line", {"--password-file", file, "--password", "s3cret-pw"}, {}, 2, "cannot be given together"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const ProgramRun run = RunProgram(ORVIX_PROBE_PROGRAM, QStringList(target) << c.extra, 30000, c.environment);
    EXPECT_EQ(run.status, c.status) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.err)) << run.err.toStdString();
    const bool warns = c.extra.contains("--password") && !c.extra.contains("--password-file");
    EXPECT_EQ(run.err.contains(warning), warns) << run.err.toStdString();
  }

  // Typed at the prompt on a terminal of its own, once the prompt is there: the login works
  // and the password is not echoed.
  const TerminalRun typed = RunOnTerminal(ORVIX_PROBE_PROGRAM, target, "Password: ", "s3cret-pw\n");
  EXPECT_EQ(typed.status, 0) << typed.shown;
  EXPECT_NE(typed.shown.find("Password: "), std::string::npos) << typed.shown;
  EXPECT_EQ(typed.shown.find("s3cret-pw"), std::string::npos) << typed.shown;
}

TEST(SnapProgram, WritesTheFormatItsFileNameAsksFor) {
  recorder::InProcessRecorder recorder(LoopbackRecorder());
  ASSERT_TRUE(recorder.listening());
  QTemporaryDir dir;
  struct Case {
    const char* file;
    QByteArray magic;
  };
  for (const Case& c : {Case{"live.png", QByteArray("\x89PNG", 4)}, Case{"live.jpg", QByteArray("\xFF\xD8\xFF", 3)},
                        Case{"live.JPEG", QByteArray("\xFF\xD8\xFF", 3)}}) {
    SCOPED_TRACE(c.file);
    const QString out = dir.filePath(c.file);
    const ProgramRun run = RunProgram(ORVIX_SNAP_PROGRAM, Login(recorder.port()) << "--frames" << "3" << "--out" << out);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(c.magic.size()) == c.magic);
  }
}

// The local address of the listening TCP socket on PORT, as the kernel lists it
// ("0100007F" is 127.0.0.1).
QString ListeningAddress(int port) {
  QFile table("/proc/net/tcp");
  if (!table.open(QIODevice::ReadOnly)) return {};
  const QString portHex = QStringLiteral("%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
  QTextStream in(&table);
  for (QString line = in.readLine(); !line.isNull(); line = in.readLine()) {
    const QStringList f = line.simplified().split(' ');
    if (f.size() > 3 && f[3] == QLatin1String("0A") && f[1].endsWith(':' + portHex)) return f[1].section(':', 0, 0);
  }
  return {};
}

TEST(RecorderProgram, ListensOnLoopbackUnlessToldOtherwise) {
  StartedProgram p = StartProgram(ORVIX_RECORDER_PROGRAM, {"--port", "0", "--quiet"});
  ASSERT_GT(p.pid, 0);
  ASSERT_NE(p.out, nullptr);
  char line[512] = {};
  ASSERT_NE(std::fgets(line, sizeof line, p.out), nullptr);
  const QString first = QString::fromLocal8Bit(line);
  EXPECT_TRUE(first.contains("listening on 127.0.0.1 port ")) << first.toStdString();
  const int port = first.section(" port ", 1).section(' ', 0, 0).toInt();
  EXPECT_EQ(ListeningAddress(port), QStringLiteral("0100007F"));
  ::kill(p.pid, SIGTERM);
  EXPECT_EQ(WaitForExit(p.pid, std::chrono::seconds(10)), 0);
  std::fclose(p.out);
}

}  // namespace
}  // namespace orvix::test
