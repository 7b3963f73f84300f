#pragma once
// Runs one of the programs to its end and keeps what it printed and its exit status.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace orvix::test {

struct ProgramRun {
  int status = -1;  // -1: it did not end by itself in time
  QString out, err;
};

inline ProgramRun RunProgram(const QString& program, const QStringList& args, int timeoutMs = 30000) {
  QProcess p;
  p.start(program, args);
  ProgramRun r;
  if (!p.waitForStarted(10000)) return r;
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished(5000);
  } else if (p.exitStatus() == QProcess::NormalExit) {
    r.status = p.exitCode();
  }
  r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
  r.err = QString::fromLocal8Bit(p.readAllStandardError());
  return r;
}

}  // namespace orvix::test
