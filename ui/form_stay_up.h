#pragma once
// FormStayUp: what keeps the form trustworthy when nobody watches it. The video watchdog shows
// "NO VIDEO" in the status line and across the picture when pictures are due but none has come
// for its limit while the link still looks fine, and gives the status back when they come
// again; with reconnect on, a link that stays silent for the silent-link limit is given up so
// it can be tried again; and the stream statistics (Ctrl+I) are drawn over the display once a
// second.
//
// Window thread only: its looks run on the window's timers.

#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

#include "render/display_manager.h"
#include "session/session.h"
#include "session/statistics_sample.h"
#include "ui/settings_file.h"
#include "ui/video_watchdog.h"

namespace orvix {

class FormStayUp {
 public:
  // The status line: read, and written.
  struct StatusLine {
    std::function<QString()> text;
    std::function<void(const QString&)> show;
  };

  // With reconnect on, a link that shows no picture for this long while pictures are due is
  // given up and tried again.
  static constexpr std::chrono::seconds kSilentLinkLimit{10};

  // `clock`: what the watchdog reads (none: the steady clock); `tick`: how often it looks.
  FormStayUp(Session& session, DisplayManager& display, StatusLine status, VideoWatchdog::Now clock,
             std::chrono::milliseconds tick);

  // The watchdog's limit from the settings, and whether reconnect is on.
  void Apply(const StayUpSettings& settings, bool reconnect);
  // Pictures are due from now on, or not; and one look at once.
  void WatchVideo(bool due);
  // One look (the tick's).
  void LookAtVideo();
  bool NoVideoShown() const { return watchdog_.fired(); }
  // The statistics over the display: on or off.
  void ToggleStatistics();
  bool StatisticsShown() const { return statisticsTimer_.isActive(); }
  // The window is going: no more looks.
  void Stop();

 private:
  void UpdateStatistics();

  Session& session_;
  DisplayManager& display_;
  StatusLine status_;
  std::chrono::milliseconds tick_;
  VideoWatchdog watchdog_;
  QTimer watchdogTimer_;
  QString statusBeforeNoVideo_;  // the status "NO VIDEO" replaced, given back when it clears
  QTimer statisticsTimer_;
  StatisticsSample statisticsBefore_;
};

}  // namespace orvix
