/*
 * Adds the From and Length rows of a span dialog and reads them back. The date edit holds UTC, so
 * the fields given come back as the same fields, with no zone shift.
 */
#include "ui/span_fields.h"

#include <QDateTimeEdit>
#include <QSpinBox>

namespace orvix {

SpanFields::SpanFields(QFormLayout& form, QWidget* parent, const DateTimeRecord& from, int seconds) {
  from_ = new QDateTimeEdit(
      QDateTime(QDate(from.year, from.month, from.day), QTime(from.hour, from.minute, from.second), Qt::UTC), parent);
  from_->setTimeSpec(Qt::UTC);  // the shown time as it stands, no zone of this machine
  from_->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  form.addRow(QStringLiteral("From"), from_);
  seconds_ = new QSpinBox(parent);
  // At least one second, so a span read back is never empty, and at most one day.
  seconds_->setRange(1, 24 * 3600);
  seconds_->setValue(seconds);
  seconds_->setSuffix(QStringLiteral(" s"));
  form.addRow(QStringLiteral("Length"), seconds_);
}

DateTimeRecord SpanFields::From() const {
  DateTimeRecord r{};
  // The edit is already in UTC, so toUTC leaves the fields as shown; each field is narrowed to 16
  // bits and milliseconds are dropped.
  const QDateTime t = from_->dateTime().toUTC();
  r.year = static_cast<uint16_t>(t.date().year());
  r.month = static_cast<uint16_t>(t.date().month());
  r.day = static_cast<uint16_t>(t.date().day());
  r.hour = static_cast<uint16_t>(t.time().hour());
  r.minute = static_cast<uint16_t>(t.time().minute());
  r.second = static_cast<uint16_t>(t.time().second());
  return r;
}

int SpanFields::Seconds() const { return seconds_->value(); }

}  // namespace orvix
