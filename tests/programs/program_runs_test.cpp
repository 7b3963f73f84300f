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

QStringList Login(uint16_t port, const char* password = "1234") {
  return {"127.0.0.1", QString::number(port), "--user", "admin", "--password", password};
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
