/*
 * Picks a program's password from --password-file, then --password, then the environment variable
 * named by kPasswordVariable, then a prompt with echo off. Problems are reported through
 * CommandLine's Fail or Refuse, so they share its error text and exit status. When no source gives
 * a password, it stays empty and the call still succeeds.
 */
#include "cli/password_source.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include "cli/command_line.h"

namespace orvix::cli {
namespace {

void StripLineEnd(std::string& s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
}

}  // namespace

std::optional<std::string> ReadPasswordFile(const std::string& path, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  std::string first;
  // Only the first line counts; an empty file gives an empty password, not an error.
  std::getline(file, first);
  if (file.bad()) {
    error = "it could not be read";
    return std::nullopt;
  }
  StripLineEnd(first);
  return first;
}

std::optional<std::string> PromptForPassword(const std::string& prompt) {
  // Without a terminal on stdin, there is no prompt and piped input is not read.
  if (::isatty(STDIN_FILENO) != 1) return std::nullopt;
  termios before{};
  if (::tcgetattr(STDIN_FILENO, &before) != 0) return std::nullopt;
  termios quiet = before;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  quiet.c_lflag |= ECHONL;  // the line break still shows, so the next output starts on a new line
  // Echo goes off before the prompt shows: a password typed or pasted the moment the prompt
  // appears is never written back to the screen.
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &quiet) != 0) return std::nullopt;
  // The prompt goes to standard error, leaving standard output for the program's results.
  std::fputs(prompt.c_str(), stderr);
  std::fflush(stderr);
  std::string answer;
  const bool read = static_cast<bool>(std::getline(std::cin, answer));
  ::tcsetattr(STDIN_FILENO, TCSANOW, &before);
  if (!read) return std::nullopt;
  StripLineEnd(answer);
  return answer;
}

bool ReadPassword(CommandLine& line, const std::string& program, std::string& password, std::FILE* warnings) {
  password.clear();
  // Giving both options is a usage error, even though either alone would work.
  if (line.Has("--password-file") && line.Has("--password")) {
    return line.Fail("--password and --password-file cannot be given together");
  }
  if (line.Has("--password-file")) {
    std::string error;
    const std::optional<std::string> fromFile = ReadPasswordFile(line.Value("--password-file"), error);
    if (!fromFile) return line.Refuse("--password-file", "cannot be read: " + error);
    password = *fromFile;
    return true;
  }
  if (line.Has("--password")) {
    std::fprintf(warnings,
                 "%s: warning: --password can be read by other users of this computer; use --password-file or "
                 "%s\n",
                 program.c_str(), kPasswordVariable);
    password = line.Value("--password");
    return true;
  }
  // The environment variable is consulted only when neither option is given.
  if (const char* variable = std::getenv(kPasswordVariable)) {
    password = variable;
    return true;
  }
  // With no terminal or at end of input, the password stays empty and true is still returned.
  if (std::optional<std::string> typed = PromptForPassword("Password: ")) password = *typed;
  return true;
}

}  // namespace orvix::cli
