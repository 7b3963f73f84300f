#pragma once
// Where a command-line client takes the recorder's password from, so that it need not stand
// on a command line that every user of the computer can read in the process list:
// - --password-file FILE: the file's first line (a line break at its end is not part of it);
// - the environment variable ORVIX_PASSWORD;
// - with neither, and a terminal on standard input: a prompt on the terminal, without echo;
// - --password PW still works for the scripts that use it, with a warning that others can see it.
// With none of them the password is empty (a recorder may have a user without one).

#include <cstdio>
#include <optional>
#include <string>

namespace orvix::cli {

class CommandLine;

inline constexpr const char* kPasswordVariable = "ORVIX_PASSWORD";

// The first line of `path`; nothing, with the reason in `error`, when it cannot be read.
std::optional<std::string> ReadPasswordFile(const std::string& path, std::string& error);

// Asks on the terminal of standard input with echo off; nothing when standard input is not a
// terminal or the answer cannot be read.
std::optional<std::string> PromptForPassword(const std::string& prompt);

// The password by the rules above, from a parsed command line that has --password-file and
// --password. False, with the reason kept in `line`, when both are given or the file cannot be
// read. `warnings` gets the warning about --password.
bool ReadPassword(CommandLine& line, const std::string& program, std::string& password, std::FILE* warnings = stderr);

}  // namespace orvix::cli
