/*
 * Shared helpers of the span dialogs. They propose a span from the view, read the camera titles of
 * the shown group from the session, and open a progress window wired to a cancel callback.
 */
#include "ui/span_proposal.h"

#include <algorithm>

#include "ui/orvix_view.h"
#include "wire/calendar.h"

namespace orvix {

SpanProposal ProposeSpan(OrvixView& view, int seconds) {
  // With no selection on the timeline, the proposal is the shown moment with the caller's length.
  SpanProposal proposed{view.ShownMoment(), seconds};
  if (const TimelineControl* timeline = view.timeline(); timeline && timeline->Selection()) {
    const auto [first, end] = *timeline->Selection();
    proposed.from = RecordFromSeconds(static_cast<uint32_t>(first));
    // Example: a selection from 1000 to 1060 proposes 60 seconds; the max keeps the length at one
    // second or more.
    proposed.seconds = static_cast<int>(std::max<int64_t>(end - first, 1));
  }
  return proposed;
}

QStringList GroupCameraTitles(Session& session) {
  QStringList cameras;
  for (const CameraTitle& t : session.dispatcher().TitlesOfGroup(session.control().channelGroup())) {
    // Each title keeps only what comes before its first null character.
    cameras << QString::fromUtf16(t.data()).section(QChar(u'\0'), 0, 0);
  }
  return cameras;
}

QProgressDialog* ShowSpanProgress(QWidget* parent, const QString& title, const QString& label,
                                  std::function<void()> cancel) {
  auto* progress = new QProgressDialog(label, QStringLiteral("Cancel"), 0, 1000, parent);
  progress->setWindowTitle(title);
  progress->setAttribute(Qt::WA_DeleteOnClose);
  progress->setMinimumDuration(0);
  // With neither auto close nor auto reset, reaching the maximum leaves the window open until the
  // caller closes it.
  progress->setAutoClose(false);
  progress->setAutoReset(false);
  QObject::connect(progress, &QProgressDialog::canceled, std::move(cancel));
  progress->show();
  return progress;
}

}  // namespace orvix
