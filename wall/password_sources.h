#pragma once
// Where a wall's recorder passwords come from. A password is never in the wall file; for each
// recorder, in this order:
// 1. the environment variable ORVIX_PASSWORD_<NAME> (PasswordVariableName);
// 2. the first line of its password-file=, a file that only its owner may read or write, as
//    ssh asks of a private key: a file open to group or others is refused, naming the file;
// 3. otherwise the program asks, once per run, in one dialog for all such recorders.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "wall/wall_file.h"

namespace orvix::wall {

// "ORVIX_PASSWORD_" and the recorder's name in upper case, every byte that is not an ASCII
// letter or digit turned into '_': [back-door] gives ORVIX_PASSWORD_BACK_DOOR.
std::string PasswordVariableName(const std::string& recorder);

// The value of an environment variable, or nothing when it is not set. Tests give their own.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;
// The process's own environment.
EnvironmentLookup ProcessEnvironment();

struct RecorderPassword {
  enum class Source { Environment, File, Ask, Refused };
  Source source = Source::Ask;
  std::string password;  // from the environment or the file
  std::string error;     // Refused: what is wrong, naming the file
};

// The first line of `path` (without its line end), or an error when the file cannot be read or
// is open to others.
RecorderPassword ReadOwnerOnlyPasswordFile(const std::string& path);

RecorderPassword ResolvePassword(const WallRecorder& recorder, const EnvironmentLookup& environment);
// One answer per recorder of `wall`, in its order.
std::vector<RecorderPassword> ResolvePasswords(const WallFile& wall, const EnvironmentLookup& environment);

}  // namespace orvix::wall
