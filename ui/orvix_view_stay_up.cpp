// OrvixView: staying up by itself. The video watchdog that shows "NO VIDEO" when pictures
// stop while the link still looks fine, and the form's part of reconnecting: what is saved
// when the link fails and given back once a retry has logged in; and the stream statistics
// over the display.

#include <QLabel>

#include "ui/form_controls.h"
#include "ui/orvix_view.h"
#include "ui/settings_file.h"
#include "ui/status_texts.h"
#include "ui/ui_log.h"

namespace orvix {

void OrvixView::ReadStayUpSettings() {
  const StayUpSettings settings = orvix::ReadStayUpSettings(settingsPath_);
  watchdog_.SetLimit(std::chrono::seconds(settings.watchdogSeconds));
  const bool reconnect = options_.reconnect || settings.reconnect;
  // With reconnect on the watchdog's looks also find a link that has gone silent.
  if (settings.watchdogSeconds > 0 || reconnect) watchdogTimer_.start(options_.watchdogTick);
  control_.reconnector().SetEnabled(reconnect);
  if (reconnect) qCInfo(lcUi) << "a link lost without the operator asking is tried again";
}

void OrvixView::ToggleStatistics() {
  if (statisticsTimer_.isActive()) {
    statisticsTimer_.stop();
    display_.SetStatisticsLines({});
    return;
  }
  statisticsBefore_ = TakeStatisticsSample(session_, std::chrono::steady_clock::now());
  statisticsTimer_.start(std::chrono::seconds(1));
  UpdateStatistics();
}

void OrvixView::UpdateStatistics() {
  const StatisticsSample now = TakeStatisticsSample(session_, std::chrono::steady_clock::now());
  QStringList lines;
  for (const std::string& line : StatisticsLines(statisticsBefore_, now)) lines << QString::fromStdString(line);
  if (now.at != statisticsBefore_.at) statisticsBefore_ = now;
  display_.SetStatisticsLines(lines);
}

void OrvixView::KeepFormForReconnect() {
  kept_.search = searchModeShown_;
  kept_.group = control_.channelGroup();
  kept_.layout = display_.Layout();
  kept_.pane = onePane_;
  kept_.moment = display_.LastFrameTime();
}

void OrvixView::RestoreFormAfterReconnect() {
  if (!kept_.search) {
    // The login chain asked for the group that was shown; the split comes back here.
    if (kept_.layout == 1) display_.SetLayout(1, &kept_.pane);
    return;
  }
  // Search mode at the last moment shown, not playing: the search for that moment goes out,
  // and Play carries on from there with the group that was shown.
  OnCommand(control::kSearch);
  const std::optional<DateTimeRecord> moment = kept_.moment;
  control_.WhenIdle([this, moment] {
    ShowLeftStateLabel(QStringLiteral("PAUSE"), true);
    if (!moment) return;
    WriteDateEdits(*moment);
    SearchTime();
  });
}

void OrvixView::WatchVideo(bool due) {
  if (due) watchdog_.Watch();
  else watchdog_.Unwatch();
  LookAtVideo();
}

void OrvixView::LookAtVideo() {
  const bool linkUp = control_.IsLinkUp();
  const VideoWatchdog::Change change = watchdog_.Look(session_.decoder().Totals().pictures, linkUp);
  if (control_.reconnector().enabled() && watchdog_.silentFor() >= kSilentLinkLimit) {
    // Pictures are due and the link has stayed silent for this long: a recorder that hangs
    // while its connection stays open is given up, so reconnecting can begin.
    control_.GiveUpSilentLink("no picture for " +
                                 std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kSilentLinkLimit).count()) +
                                 " s while pictures are due");
    return;
  }
  if (change == VideoWatchdog::Change::kFired) {
    qCWarning(lcUi) << "no new picture for" << watchdog_.limit().count() << "ms: NO VIDEO";
    statusBeforeNoVideo_ = statusText_ ? statusText_->text() : QString();
    SetStatusText(QString::fromLatin1(status::kNoVideo));
    display_.SetNoVideoMark(true);
  } else if (change == VideoWatchdog::Change::kCleared) {
    qCInfo(lcUi) << (linkUp ? "the video is back or no longer due: NO VIDEO cleared"
                            : "the link is down: NO VIDEO cleared");
    display_.SetNoVideoMark(false);
    // The status goes back to what it showed, unless something newer has been written over
    // "NO VIDEO" meanwhile or the link's own texts follow.
    if (linkUp && statusText_ && statusText_->text() == QLatin1String(status::kNoVideo)) {
      statusText_->setText(statusBeforeNoVideo_);
    }
  }
}

}  // namespace orvix
