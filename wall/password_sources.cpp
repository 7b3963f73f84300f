/*
 * Finds each wall recorder's password. An environment variable named after the recorder wins;
 * otherwise an owner-only password file is read; otherwise a default result is returned. The file
 * is checked through its open descriptor, and anything other than a regular file owned by the
 * effective user with no group or other bits is refused. Only the first line is kept. A refusal
 * carries the path and the reason.
 */
#include "wall/password_sources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvix::wall {
namespace {

// A password line is short; reading stops here, so a wrong file named by mistake (a video,
// a device) is never read whole.
constexpr size_t kMostBytesRead = 4096;

RecorderPassword Refused(const std::string& path, const std::string& why) {
  RecorderPassword refused;
  refused.source = RecorderPassword::Source::Refused;
  refused.error = path + ": " + why;
  return refused;
}

std::string OctalMode(mode_t mode) {
  char text[8];
  // Only the permission and special bits are kept, as four octal digits: mode 0100644 reads
  // "0644".
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Closes the descriptor on every way out.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string PasswordVariableName(const std::string& recorder) {
  std::string name = "ORVIX_PASSWORD_";
  for (char c : recorder) {
    // Lower-case letters are raised, digits and upper case are kept, and every other byte becomes
    // '_': "cam-1" gives ORVIX_PASSWORD_CAM_1.
    if (c >= 'a' && c <= 'z') {
      name += static_cast<char>(c - 'a' + 'A');
    } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      name += c;
    } else {
      name += '_';
    }
  }
  return name;
}

EnvironmentLookup ProcessEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    if (const char* value = std::getenv(name.c_str())) return std::string(value);
    return std::nullopt;
  };
}

RecorderPassword ReadOwnerOnlyPasswordFile(const std::string& path) {
  // Non-blocking, so a FIFO named by mistake cannot hold the program at the open.
  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (file.fd < 0) return Refused(path, std::string("cannot be read: ") + std::strerror(errno));
  // The checks look at the file that was opened, so it cannot be swapped between them and the read.
  struct stat status {};
  if (::fstat(file.fd, &status) != 0) return Refused(path, std::string("cannot be read: ") + std::strerror(errno));
  if (!S_ISREG(status.st_mode)) return Refused(path, "is not a regular file");
  if (status.st_uid != ::geteuid()) return Refused(path, "belongs to another user; a password file must be your own");
  // Any group or other bit refuses the file, even read alone: 0640 fails, while 0600 and 0400
  // pass.
  if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    return Refused(path, "permissions " + OctalMode(status.st_mode) +
                             " are too open: group and others must not reach a password file (chmod 600 " + path + ")");
  }
  std::string bytes;
  char buffer[512];
  // Reading stops at the first newline, or once kMostBytesRead is reached or passed, so at most
  // one buffer beyond the limit is held.
  while (bytes.size() < kMostBytesRead && bytes.find('\n') == std::string::npos) {
    const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
    // An interrupted read is retried; end of file ends the loop with whatever was read, even
    // nothing.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Refused(path, std::string("cannot be read: ") + std::strerror(errno));
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  RecorderPassword found;
  found.source = RecorderPassword::Source::File;
  // Without a newline the whole read becomes the password; "secret\r\n" gives "secret".
  found.password = bytes.substr(0, bytes.find('\n'));
  if (!found.password.empty() && found.password.back() == '\r') found.password.pop_back();
  return found;
}

RecorderPassword ResolvePassword(const WallRecorder& recorder, const EnvironmentLookup& environment) {
  // The environment is checked first, so a variable that is set, even to an empty value, wins over
  // the file.
  if (std::optional<std::string> value = environment(PasswordVariableName(recorder.name))) {
    RecorderPassword found;
    found.source = RecorderPassword::Source::Environment;
    found.password = std::move(*value);
    return found;
  }
  if (!recorder.passwordFile.empty()) return ReadOwnerOnlyPasswordFile(recorder.passwordFile);
  return {};  // asked for
}

std::vector<RecorderPassword> ResolvePasswords(const WallFile& wall, const EnvironmentLookup& environment) {
  std::vector<RecorderPassword> passwords;
  // There is one result per recorder, in the wall's order, so index i matches recorders[i].
  passwords.reserve(wall.recorders.size());
  for (const WallRecorder& recorder : wall.recorders) passwords.push_back(ResolvePassword(recorder, environment));
  return passwords;
}

}  // namespace orvix::wall
