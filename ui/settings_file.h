#pragma once
// info.ini next to the program: the recorder's address, port and the user ID the operator
// typed last (section "system", keys "ip", "port", "id"). The password is never stored.
//
// The file is the operator's to edit, so anything may be in it: values are read as text, cut
// to the 259 characters an edit holds, and a file that cannot be read gives empty values.

#include <QString>

namespace orvix {

struct ConnectSettings {
  QString ip;
  QString port;
  QString id;
};

inline constexpr int kSettingsValueLimit = 259;

// How the viewer looks after itself (keys "watchdog" and "reconnect" of section "system"):
// seconds without a new picture before "NO VIDEO" is shown (0 turns it off; a missing or
// unreadable value keeps the default), and whether a link lost without the operator asking is
// tried again (only "1" turns it on).
struct StayUpSettings {
  int watchdogSeconds = 3;
  bool reconnect = false;
};
inline constexpr int kMaxWatchdogSeconds = 3600;

ConnectSettings ReadConnectSettings(const QString& path);
StayUpSettings ReadStayUpSettings(const QString& path);
// True when the file was written.
bool WriteConnectSettings(const QString& path, const ConnectSettings& settings);
// The folder snapshots go to (key "snapshots" of the same section), "" when the file names none.
// Only read: the program never writes this key.
QString ReadSnapshotFolder(const QString& path);
// Why the file could not be written, judged without writing it ("" when nothing stands in the
// way): the path is a folder, the file is read-only, or its folder is missing or read-only
// (the file is rewritten beside a lock file in that folder).
QString SettingsWriteProblem(const QString& path);

}  // namespace orvix
