// info.ini is the operator's to edit, so any bytes may be in it. Reads a file of arbitrary
// bytes as the program does at set-up, then writes what was read as Exit does and reads it
// back: the values are cut to the 259 characters an edit holds, and what was written is read
// back unchanged. Each input gets its own file name, so no cached copy of an earlier file is
// read instead.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QString>

#include "ui/settings_file.h"

namespace {

std::string Folder() {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvix-settings-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  return pattern;
}

bool Fits(const orvix::ConnectSettings& s) {
  return s.ip.size() <= orvix::kSettingsValueLimit && s.port.size() <= orvix::kSettingsValueLimit &&
         s.id.size() <= orvix::kSettingsValueLimit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = Folder();
  static uint64_t count = 0;
  const std::string n = std::to_string(++count);
  const std::string in = folder + "/info-" + n + ".ini";
  const std::string out = folder + "/written-" + n + ".ini";

  FILE* f = std::fopen(in.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  const orvix::ConnectSettings read = orvix::ReadConnectSettings(QString::fromStdString(in));
  if (!Fits(read)) std::abort();
  if (orvix::WriteConnectSettings(QString::fromStdString(out), read)) {
    const orvix::ConnectSettings again = orvix::ReadConnectSettings(QString::fromStdString(out));
    if (again.ip != read.ip || again.port != read.port || again.id != read.id) std::abort();
  }
  unlink(in.c_str());
  unlink(out.c_str());
  return 0;
}
