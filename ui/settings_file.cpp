/*
 * Reads and writes the "system" section of an INI settings file through QSettings. Each function
 * opens the file afresh, so it sees the file as it is at that moment. Values that QSettings split
 * at commas are joined back, and values are cut to kSettingsValueLimit characters. Writing touches
 * only ip, port and id. A separate check explains, without writing anything, why a write could
 * fail.
 */
#include "ui/settings_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>

#include "ui/ui_log.h"

namespace orvix {
namespace {

constexpr const char* kSection = "system";

// A missing key gives an invalid QVariant, which converts to an empty string.
QString ReadValue(const QSettings& file, const char* key) {
  const QVariant value = file.value(QString("%1/%2").arg(kSection, key));
  // A key written as a list (a value with commas) comes back as several strings: join them
  // back into the text the operator wrote.
  const QString text = value.typeId() == QMetaType::QStringList ? value.toStringList().join(',') : value.toString();
  // The cut comes after the join, so the limit applies to the whole rejoined text.
  return text.left(kSettingsValueLimit);
}

}  // namespace

ConnectSettings ReadConnectSettings(const QString& path) {
  QSettings file(path, QSettings::IniFormat);
  // On a format or access error, all three fields come back empty.
  if (file.status() != QSettings::NoError) {
    qCWarning(lcUi) << "settings file" << path << "cannot be read; the fields start empty";
    return {};
  }
  return {ReadValue(file, "ip"), ReadValue(file, "port"), ReadValue(file, "id")};
}

StayUpSettings ReadStayUpSettings(const QString& path) {
  StayUpSettings settings;
  QSettings file(path, QSettings::IniFormat);
  // On error, the defaults (3 seconds, reconnect off) are kept.
  if (file.status() != QSettings::NoError) return settings;  // told once by ReadConnectSettings
  const QString watchdog = ReadValue(file, "watchdog").trimmed();
  if (!watchdog.isEmpty()) {
    bool ok = false;
    const int seconds = watchdog.toInt(&ok);
    // For example, "5" gives 5 s and "0" turns the watchdog off. "-1", "abc" or "4000" keep the
    // default and are logged.
    if (ok && seconds >= 0 && seconds <= kMaxWatchdogSeconds) {
      settings.watchdogSeconds = seconds;
    } else {
      qCWarning(lcUi) << "settings file" << path << "watchdog value" << watchdog << "is not 0 .."
                      << kMaxWatchdogSeconds << "seconds; the watchdog keeps" << settings.watchdogSeconds;
    }
  }
  // Only exactly "1" after trimming turns reconnect on; "yes" or "true" leave it off.
  settings.reconnect = ReadValue(file, "reconnect").trimmed() == QLatin1String("1");
  return settings;
}

QString ReadSnapshotFolder(const QString& path) {
  QSettings file(path, QSettings::IniFormat);
  if (file.status() != QSettings::NoError) return {};  // told once already by the connect settings
  const QVariant value = file.value(QStringLiteral("%1/snapshots").arg(kSection));
  // A value read as one string needs no rereading.
  if (value.typeId() != QMetaType::QStringList) return value.toString().trimmed();
  // A folder name with commas comes back as a list whose parts lost their spaces: the line as
  // the operator wrote it is read instead.
  QFile raw(path);
  // If the raw file cannot be opened, the joined list is returned instead.
  if (!raw.open(QIODevice::ReadOnly | QIODevice::Text)) return value.toStringList().join(',');
  bool inSection = false;
  while (!raw.atEnd()) {
    const QString line = QString::fromUtf8(raw.readLine()).trimmed();
    // Each section header sets inSection afresh, so a "snapshots" key in another section is
    // ignored.
    if (line.startsWith('[')) inSection = line == QStringLiteral("[%1]").arg(kSection);
    if (!inSection) continue;
    const qsizetype equals = line.indexOf('=');
    // The first matching line wins, and a line beginning with '=' is skipped. Example: "snapshots
    // = shots, day one" gives "shots, day one".
    if (equals > 0 && line.left(equals).trimmed() == QLatin1String("snapshots")) return line.mid(equals + 1).trimmed();
  }
  return value.toStringList().join(',');
}

bool WriteConnectSettings(const QString& path, const ConnectSettings& settings) {
  QSettings file(path, QSettings::IniFormat);
  file.beginGroup(kSection);
  file.setValue("ip", settings.ip.left(kSettingsValueLimit));
  file.setValue("port", settings.port.left(kSettingsValueLimit));
  file.setValue("id", settings.id.left(kSettingsValueLimit));
  file.endGroup();
  // sync writes the file before status is read, so the status reflects the write.
  file.sync();
  if (file.status() != QSettings::NoError) {
    qCWarning(lcUi) << "settings file" << path << "cannot be written";
    return false;
  }
  return true;
}

QString SettingsWriteProblem(const QString& path) {
  const QFileInfo file(path);
  // Checks run from the file to its folder; the first obstacle found is the one reported.
  if (file.isDir()) return QStringLiteral("it is a folder");
  if (file.exists() && !file.isWritable()) return QStringLiteral("it is read-only");
  const QFileInfo folder(file.absolutePath());
  if (!folder.isDir()) return QStringLiteral("its folder %1 does not exist").arg(folder.filePath());
  if (!folder.isWritable()) return QStringLiteral("its folder %1 is read-only").arg(folder.filePath());
  return QString();
}

}  // namespace orvix
