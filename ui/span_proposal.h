#pragma once
// What "Export..." and "Motion search..." share: what they propose before they ask (the span:
// the timeline's selection, exactly, else `seconds` from the moment shown; the group's camera
// titles) and the progress window that counts while the span plays.

#include <QProgressDialog>
#include <QStringList>
#include <functional>

#include "wire/date_time_record.h"

namespace orvix {

class OrvixView;
class Session;

struct SpanProposal {
  DateTimeRecord from{};
  int seconds = 0;
};

SpanProposal ProposeSpan(OrvixView& view, int seconds);
// The four camera titles of the group shown, as the recorder names them, in pane order.
QStringList GroupCameraTitles(Session& session);

// A progress window of 0..1000 over `parent`, shown at once, that stays open until closed and
// calls `cancel` when its Cancel button is pressed; it deletes itself when closed.
QProgressDialog* ShowSpanProgress(QWidget* parent, const QString& title, const QString& label,
                                  std::function<void()> cancel);

}  // namespace orvix
