#include "ui/form_stay_up.h"

#include <QStringList>

#include "ui/status_texts.h"
#include "ui/ui_log.h"

namespace orvix {

FormStayUp::FormStayUp(Session& session, DisplayManager& display, StatusLine status, VideoWatchdog::Now clock,
                       std::chrono::milliseconds tick)
    : session_(session),
      display_(display),
      status_(std::move(status)),
      tick_(tick),
      watchdog_(VideoWatchdog::kDefaultLimit, std::move(clock)) {
  QObject::connect(&watchdogTimer_, &QTimer::timeout, [this] { LookAtVideo(); });
  QObject::connect(&statisticsTimer_, &QTimer::timeout, [this] { UpdateStatistics(); });
}

void FormStayUp::Apply(const StayUpSettings& settings, bool reconnect) {
  watchdog_.SetLimit(std::chrono::seconds(settings.watchdogSeconds));
  // With reconnect on the watchdog's looks also find a link that has gone silent.
  if (settings.watchdogSeconds > 0 || reconnect) watchdogTimer_.start(tick_);
  session_.control().reconnector().SetEnabled(reconnect);
  if (reconnect) qCInfo(lcUi) << "a link lost without the operator asking is tried again";
}

void FormStayUp::Stop() {
  watchdogTimer_.stop();
  statisticsTimer_.stop();
}

void FormStayUp::WatchVideo(bool due) {
  if (due) watchdog_.Watch();
  else watchdog_.Unwatch();
  LookAtVideo();
}

void FormStayUp::LookAtVideo() {
  RecorderControl& control = session_.control();
  const bool linkUp = control.IsLinkUp();
  const VideoWatchdog::Change change = watchdog_.Look(session_.decoder().Totals().pictures, linkUp);
  if (control.reconnector().enabled() && watchdog_.silentFor() >= kSilentLinkLimit) {
    // Pictures are due and the link has stayed silent for this long: a recorder that hangs
    // while its connection stays open is given up, so reconnecting can begin.
    control.GiveUpSilentLink("no picture for " + std::to_string(kSilentLinkLimit.count()) +
                             " s while pictures are due");
    return;
  }
  if (change == VideoWatchdog::Change::kFired) {
    qCWarning(lcUi) << "no new picture for" << watchdog_.limit().count() << "ms: NO VIDEO";
    statusBeforeNoVideo_ = status_.text();
    status_.show(QString::fromLatin1(status::kNoVideo));
    display_.SetNoVideoMark(true);
  } else if (change == VideoWatchdog::Change::kCleared) {
    qCInfo(lcUi) << (linkUp ? "the video is back or no longer due: NO VIDEO cleared"
                            : "the link is down: NO VIDEO cleared");
    display_.SetNoVideoMark(false);
    // The status goes back to what it showed, unless something newer has been written over
    // "NO VIDEO" meanwhile or the link's own texts follow.
    if (linkUp && status_.text() == QLatin1String(status::kNoVideo)) status_.show(statusBeforeNoVideo_);
  }
}

void FormStayUp::ToggleStatistics() {
  if (statisticsTimer_.isActive()) {
    statisticsTimer_.stop();
    display_.SetStatisticsLines({});
    return;
  }
  statisticsBefore_ = TakeStatisticsSample(session_, std::chrono::steady_clock::now());
  statisticsTimer_.start(std::chrono::seconds(1));
  UpdateStatistics();
}

void FormStayUp::UpdateStatistics() {
  const StatisticsSample now = TakeStatisticsSample(session_, std::chrono::steady_clock::now());
  QStringList lines;
  for (const std::string& line : StatisticsLines(statisticsBefore_, now)) lines << QString::fromStdString(line);
  if (now.at != statisticsBefore_.at) statisticsBefore_ = now;
  display_.SetStatisticsLines(lines);
}

}  // namespace orvix
