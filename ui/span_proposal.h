#pragma once
// What "Export..." and "Motion search..." propose before they ask: the span (the timeline's
// selection, exactly, else `seconds` from the moment shown) and the group's camera titles.

#include <QStringList>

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

}  // namespace orvix
