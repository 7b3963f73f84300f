#pragma once
// Runs one of the programs as the operator would and keeps what it printed and its exit
// status. Plain fork and exec: everything the child needs is made before the fork, so the
// child of this threaded test program runs nothing but the exec.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace orvix::test {

struct ProgramRun {
  int status = -1;  // -1: it did not end by itself in time, or could not be started
  QString out, err;
};

// A started program whose standard output is read through `out`; standard error goes to
// errFd when it is not -1.
struct StartedProgram {
  pid_t pid = -1;
  FILE* out = nullptr;
};

// `environment`: NAME=VALUE entries put in front of this process's own environment.
inline StartedProgram StartProgram(const QString& program, const QStringList& args, int errFd = -1,
                                   std::vector<std::string> environment = {}) {
  std::vector<std::string> words{program.toStdString()};
  for (const QString& a : args) words.push_back(a.toStdString());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
  envp.push_back(nullptr);
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  StartedProgram started;
  started.pid = ::fork();
  if (started.pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    if (errFd != -1) ::dup2(errFd, STDERR_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  if (started.pid < 0) {
    ::close(pipeFds[0]);
    return {};
  }
  started.out = ::fdopen(pipeFds[0], "r");
  return started;
}

// Waits for the program's end up to the limit, and stops it after that; its exit status, or
// -1 when it had to be stopped or did not exit normally.
inline int WaitForExit(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline ProgramRun RunProgram(const QString& program, const QStringList& args, int timeoutMs = 30000,
                             std::vector<std::string> environment = {}) {
  ProgramRun r;
  QTemporaryDir dir;
  const std::string errPath = dir.filePath("stderr").toStdString();
  const int errFd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (errFd < 0) return r;
  StartedProgram p = StartProgram(program, args, errFd, std::move(environment));
  ::close(errFd);
  if (p.pid < 0 || p.out == nullptr) return r;
  // Read to the end while waiting: a program that fills the pipe would otherwise never end.
  // One that is still running at the limit is stopped.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  const int fd = ::fileno(p.out);
  std::string out;
  char buffer[4096];
  for (;;) {
    pollfd readable{fd, POLLIN, 0};
    if (::poll(&readable, 1, 50) > 0) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;  // the program closed its output: it has ended or is ending
      out.append(buffer, static_cast<size_t>(n));
    }
    if (std::chrono::steady_clock::now() > end) {
      ::kill(p.pid, SIGKILL);
      break;
    }
  }
  std::fclose(p.out);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
  r.status = WaitForExit(p.pid, std::max(left, std::chrono::milliseconds(5000)));
  r.out = QString::fromStdString(out);
  QFile err(QString::fromStdString(errPath));
  if (err.open(QIODevice::ReadOnly)) r.err = QString::fromLocal8Bit(err.readAll());
  return r;
}

// What a program showed on a terminal of its own, and its exit status (-1: stopped at the limit).
struct TerminalRun {
  int status = -1;
  std::string shown;
};

// Runs `program` on a new pseudo-terminal as a person would: once `prompt` has appeared,
// `typed` is typed (whatever the terminal echoes of it is in `shown`).
inline TerminalRun RunOnTerminal(const QString& program, const QStringList& args, const std::string& prompt,
                                 const std::string& typed, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  std::vector<std::string> words{program.toStdString()};
  for (const QString& a : args) words.push_back(a.toStdString());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  TerminalRun r;
  int terminal = -1;
  const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) return r;
  if (pid == 0) {
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  const auto end = std::chrono::steady_clock::now() + limit;
  bool typedYet = false;
  char buffer[4096];
  while (std::chrono::steady_clock::now() < end) {
    pollfd readable{terminal, POLLIN, 0};
    if (::poll(&readable, 1, 50) > 0) {
      const ssize_t n = ::read(terminal, buffer, sizeof buffer);
      if (n <= 0) break;  // the program's side of the terminal closed: it has ended
      r.shown.append(buffer, static_cast<size_t>(n));
    }
    if (!typedYet && r.shown.find(prompt) != std::string::npos) {
      typedYet = ::write(terminal, typed.data(), typed.size()) == static_cast<ssize_t>(typed.size());
    }
  }
  ::close(terminal);
  r.status = WaitForExit(pid, std::max(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()),
                                       std::chrono::milliseconds(5000)));
  return r;
}

}  // namespace orvix::test
