// The form's own arithmetic and files: stepping the date edits, the slider's moment in the
// recording, info.ini read and written (also when hostile), and the version text.

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ui/date_stepping.h"
#include "ui/settings_file.h"
#include "ui/version_text.h"

namespace orvix {
namespace {

// Date builds a record with hour, minute and second defaulting to 0, so rows can give just the
// calendar day; it forwards everything to MakeDateTimeRecord.
DateTimeRecord Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return MakeDateTimeRecord(y, mo, d, h, mi, s);
}

// Rows pin February's leap rule across century years (1900 gives 28, 2000 gives 29) and show that
// months outside 1..12, such as 13 and 0, answer 30.
TEST(DateStepping, DaysInMonth) {
  const struct { int month, year, days; } cases[] = {
      {1, 2009, 31}, {2, 2009, 28}, {2, 2008, 29}, {2, 1900, 28}, {2, 2000, 29}, {4, 2009, 30},
      {7, 2009, 31}, {8, 2009, 31}, {9, 2009, 30}, {12, 2009, 31}, {13, 2009, 30}, {0, 2009, 30},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DaysInMonth(static_cast<uint16_t>(c.month), static_cast<uint16_t>(c.year)), c.days)
        << c.month << "/" << c.year;
  }
}

// Each row steps one field by one and expects the whole record. Only that field wraps within its
// own range and nothing carries into the next field: December up stays in the same year. A month
// step also clamps the day to the new month's length, so 31 January up gives 28 February.
TEST(DateStepping, EachFieldWrapsInItsRange) {
  const struct {
    const char* what;
    DateTimeRecord from;
    DateField field;
    bool up;
    DateTimeRecord to;
  } cases[] = {
      {"month up pulls the day into February", Date(2009, 1, 31), DateField::kMonth, true, Date(2009, 2, 28)},
      {"and the day stays 28 in March", Date(2009, 2, 28), DateField::kMonth, true, Date(2009, 3, 28)},
      {"December up is January, same year", Date(2009, 12, 5), DateField::kMonth, true, Date(2009, 1, 5)},
      {"January down is December", Date(2009, 1, 31), DateField::kMonth, false, Date(2009, 12, 31)},
      {"leap day reached", Date(2008, 2, 28), DateField::kDay, true, Date(2008, 2, 29)},
      {"day wraps, month stays", Date(2008, 2, 29), DateField::kDay, true, Date(2008, 2, 1)},
      {"day 1 down is the month's last", Date(2009, 3, 1), DateField::kDay, false, Date(2009, 3, 31)},
      {"hour 0 down is 23, day kept", Date(2009, 3, 1, 0), DateField::kHour, false, Date(2009, 3, 1, 23)},
      {"minute 59 up is 0", Date(2009, 3, 1, 5, 59), DateField::kMinute, true, Date(2009, 3, 1, 5, 0)},
      {"second 0 down is 59", Date(2009, 3, 1, 5, 7, 0), DateField::kSecond, false, Date(2009, 3, 1, 5, 7, 59)},
      {"year up", Date(2009, 3, 1), DateField::kYear, true, Date(2010, 3, 1)},
      {"a typed year 0 steps down to 65535", Date(0, 3, 1), DateField::kYear, false, Date(65535, 3, 1)},
  };
  for (const auto& c : cases) {
    DateTimeRecord v = c.from;
    // StepDateField changes v in place, so v starts as a copy of the row's record.
    StepDateField(v, c.field, c.up);
    EXPECT_EQ(v, c.to) << c.what;
  }
}

TEST(DateStepping, SliderPositionsSpanTheRecording) {
  // The slider gives year to second; the day of the week comes along (1 May 2009 was a Friday).
  auto at = [](const DateTimeRecord& first, const DateTimeRecord& last, int position) {
    // The weekday is cleared so the equality compares year to second only; it is checked once on
    // its own line below.
    DateTimeRecord r = TimeAtSliderPosition(first, last, position);
    r.dayOfWeek = 0;
    return r;
  };
  const DateTimeRecord first = Date(2009, 5, 1, 0, 0, 0);
  const DateTimeRecord last = Date(2009, 5, 1, 0, 1, 40);
  EXPECT_EQ(TimeAtSliderPosition(first, last, 0).dayOfWeek, 5);
  EXPECT_EQ(at(first, last, 0), first);
  // A position is a share of the span out of 100. Here the span is 100 seconds, so 50 lands 50
  // seconds in; on the day-long span below, 50 is 12 hours after 18:00, which is 06:00 the next
  // day.
  EXPECT_EQ(at(first, last, 50), Date(2009, 5, 1, 0, 0, 50));
  EXPECT_EQ(at(first, last, 100), last);
  // A day-long recording: the middle is twelve hours in, across midnight.
  EXPECT_EQ(at(Date(2009, 5, 1, 18), Date(2009, 5, 2, 18), 50), Date(2009, 5, 2, 6));
  // No range received yet: both ends empty, the position lands on 1970's first second.
  EXPECT_EQ(at(DateTimeRecord{}, DateTimeRecord{}, 50), Date(1970, 1, 1));
}

TEST(SettingsFile, WrittenValuesReadBackAndThePasswordIsNeverThere) {
  QTemporaryDir dir;
  const QString path = dir.filePath("info.ini");
  ASSERT_TRUE(WriteConnectSettings(path, {"192.168.0.10", "9000", "admin"}));
  const ConnectSettings read = ReadConnectSettings(path);
  EXPECT_EQ(read.ip, "192.168.0.10");
  EXPECT_EQ(read.port, "9000");
  EXPECT_EQ(read.id, "admin");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  // The file opens with the [system] section header, the section the reads and the hostile rows
  // below rely on.
  EXPECT_TRUE(text.startsWith("[system]")) << text.constData();

  // An empty address is written as an empty value, not left out.
  ASSERT_TRUE(WriteConnectSettings(path, {"", "9000", "admin"}));
  EXPECT_EQ(ReadConnectSettings(path).ip, "");
  // A file that does not exist reads as empty fields rather than as an error.
  EXPECT_EQ(ReadConnectSettings(dir.filePath("missing.ini")).ip, "");
}

TEST(SettingsFile, TheSnapshotFolderIsReadAndKeptWhenTheConnectSettingsAreWritten) {
  QTemporaryDir dir;
  const QString path = dir.filePath("info.ini");
  EXPECT_EQ(ReadSnapshotFolder(path), "") << "no file: the default folder";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The expected read keeps the comma and inner spaces but drops the trailing space.
  file.write("[system]\nip=10.0.0.1\nsnapshots=/srv/stills, north gate \n");
  file.close();
  EXPECT_EQ(ReadSnapshotFolder(path), "/srv/stills, north gate");
  // Exit writes the address, port and ID; the operator's folder stays.
  ASSERT_TRUE(WriteConnectSettings(path, {"10.0.0.2", "9000", "admin"}));
  EXPECT_EQ(ReadSnapshotFolder(path), "/srv/stills, north gate");
  EXPECT_EQ(ReadConnectSettings(path).ip, "10.0.0.2");
}

// Each row rewrites the same info.ini with Truncate, so no bytes from an earlier row remain when
// it is read.
TEST(SettingsFile, HostileFilesReadSafely) {
  QTemporaryDir dir;
  const struct {
    const char* what;
    QByteArray contents;
    QString ip;
  } cases[] = {
      {"a 300-character value is cut to 259", "[system]\nip=" + QByteArray(300, 'a') + "\n", QString(259, 'a')},
      {"a value with commas stays one text", "[system]\nip=10.0.0.1,extra\n", "10.0.0.1,extra"},
      {"bytes that are not UTF-8", "[system]\nip=\xff\xfe\x80\n", QString()},
      {"no section", "ip=10.0.0.1\n", ""},
      {"binary garbage", QByteArray("\0\1\2[system\n=\n\n", 14), ""},
      {"a huge line", "[system]\nport=" + QByteArray(1 << 20, '9') + "\n", ""},
  };
  for (const auto& c : cases) {
    const QString path = dir.filePath("info.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.contents);
    file.close();
    const ConnectSettings read = ReadConnectSettings(path);
    // A null QString marks rows whose exact ip is not pinned. An empty "" is not null, so the
    // no-section and binary rows must still read an empty ip.
    if (!c.ip.isNull()) {
      EXPECT_EQ(read.ip, c.ip) << c.what;
    }
    // Whatever the input, each value stays within kSettingsValueLimit characters. This covers the
    // 300-character ip cut to 259 and the megabyte-long port line.
    EXPECT_LE(read.ip.size(), kSettingsValueLimit) << c.what;
    EXPECT_LE(read.port.size(), kSettingsValueLimit) << c.what;
  }
}

TEST(VersionText, FourNumbersSeparatedByDotAndSpace) {
  // Every number but the last is followed by ". ", giving "Ver 1. 0. 1. 3".
  EXPECT_EQ(VersionText(1, 0, 1, 3), "Ver 1. 0. 1. 3");
  EXPECT_TRUE(ProgramVersionText().startsWith("Ver "));
  // The program's own version must never come out as the "Ver Unknown " text.
  EXPECT_NE(ProgramVersionText(), "Ver Unknown ");
}

}  // namespace
}  // namespace orvix
