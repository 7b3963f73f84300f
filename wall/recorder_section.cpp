/*
 * Reads one recorder section into a WallRecorder, adding a complaint for every problem but still
 * filling in what it can, so one pass over the file reports all its problems. Required gives a
 * required key's entry only when the key is present and its value is not empty.
 */
#include "wall/recorder_section.h"

#include <filesystem>

#include "wall/password_sources.h"
#include "wall/wall_values.h"
#include "wire/requests.h"

namespace orvix::wall {
namespace {

// The value of a required key, or a complaint at the section's header when it is missing or
// empty.
const IniLine* Required(const Section& section, std::string_view key, std::string_view why, Complaints& complaints) {
  const IniLine* entry = section.Find(key);
  // A missing key is blamed on the section's header line and an empty one on its own line. Either
  // way the caller gets null and leaves the field at its default.
  if (entry == nullptr) {
    complaints.Add(section.line, "[" + section.name + "] has no " + std::string(key) + "= (" + std::string(why) + ")");
  } else if (entry->value.empty()) {
    complaints.Add(entry->number, std::string(key) + "= is empty in [" + section.name + "]");
    return nullptr;
  }
  return entry;
}

}  // namespace

WallRecorder ReadRecorderSection(const Section& section, const std::string& wallFolder, Complaints& complaints) {
  ComplainOfUnknownKeys(section, {"address", "port", "id", "password-file", "password"}, complaints);
  WallRecorder recorder;
  recorder.name = section.name;
  recorder.line = section.line;
  // The value of password= is never read; its presence alone is a complaint.
  if (const IniLine* password = section.Find("password")) {
    complaints.Add(password->number, "a password is never kept in a wall file: set the environment variable " +
                                         PasswordVariableName(section.name) +
                                         " or name a file only you can read with password-file=");
  }
  if (const IniLine* address = Required(section, "address", "the recorder's name or IP address", complaints)) {
    recorder.address = address->value;
  }
  if (const IniLine* port = Required(section, "port", "the port set in the recorder's network settings", complaints)) {
    std::string error;
    if (!ParsePort(port->value, recorder.port, error)) complaints.Add(port->number, error);
  }
  if (const IniLine* id = Required(section, "id", "the login ID", complaints)) {
    // A too-long id is still stored, because the complaint alone already keeps the file from
    // giving a wall.
    if (id->value.size() > kLoginTextMax) {
      complaints.Add(id->number, "id= is longer than the " + std::to_string(kLoginTextMax) + " bytes a login carries");
    }
    recorder.id = id->value;
  }
  if (const IniLine* file = section.Find("password-file")) {
    if (file->value.empty()) {
      complaints.Add(file->number, "password-file= is empty in [" + section.name + "]");
    } else {
      const std::filesystem::path written(file->value);
      // With wallFolder "walls", password-file=pw/cam becomes walls/pw/cam. An absolute path is
      // kept as written, and so is any path when wallFolder is empty.
      recorder.passwordFile =
          written.is_absolute() || wallFolder.empty() ? written.string() : (std::filesystem::path(wallFolder) / written).string();
    }
  }
  return recorder;
}

}  // namespace orvix::wall
