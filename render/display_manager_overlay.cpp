// The display's overlay kinds as the form sets them: the statistics box, the timeline strip,
// the "NO VIDEO" mark, the playback speed and the shortcut help. Each is made into a picture
// outside the lock where that takes time, and set under it, and the newest frame is drawn
// again with it.
#include <cmath>

#include "render/display_manager.h"

namespace orvix {

void DisplayManager::SetStatisticsLines(const QStringList& lines) {
  std::optional<TextPicture> kept;
  {
    std::lock_guard lock(mutex_);
    kept = overlay_.KeptStatistics(lines);
  }
  // Made outside the lock: the decode thread draws meanwhile.
  const TextPicture picture = kept ? *kept : DisplayOverlay::MakeStatisticsPicture(lines);
  ChangeOverlay([&] {
    overlay_.SetStatistics(lines, picture);
    return true;
  });
}

QStringList DisplayManager::StatisticsLines() const {
  std::lock_guard lock(mutex_);
  return overlay_.statisticsLines();
}

void DisplayManager::SetTimelineStrip(const std::optional<TimelineStripContent>& content) {
  if (!content) {
    ChangeOverlay([&] {
      if (!overlay_.timeline().shown()) return false;
      overlay_.timeline().Clear();
      return true;
    });
    return;
  }
  QSize size;
  {
    std::lock_guard lock(mutex_);
    if (picture_.isNull()) return;
    size = TimelineStrip::Place(picture_.size()).size();
    const TimelineStrip& timeline = overlay_.timeline();
    if (timeline.content() == content && timeline.pictureSize() == size) return;
  }
  // Drawn outside the lock: the decode thread draws frames meanwhile.
  const QImage picture = TimelineStrip::Picture(*content, size);
  ChangeOverlay([&] {
    overlay_.timeline().Set(*content, picture);
    return true;
  });
}

bool DisplayManager::TimelineStripShown() const {
  std::lock_guard lock(mutex_);
  return overlay_.timeline().shown();
}

std::optional<double> DisplayManager::TimelineFractionAt(QPoint at) const {
  std::lock_guard lock(mutex_);
  if (!overlay_.timeline().shown() || picture_.isNull()) return std::nullopt;
  const QPoint picturePoint(static_cast<int>(std::lround(at.x() * pixelRatio_)),
                            static_cast<int>(std::lround(at.y() * pixelRatio_)));
  const QRect place = TimelineStrip::Place(picture_.size());
  if (!place.contains(picturePoint)) return std::nullopt;
  return TimelineStrip::FractionAt(place, picturePoint.x());
}

void DisplayManager::SetNoVideoMark(bool shown) {
  ChangeOverlay([&] { return overlay_.SetNoVideo(shown); });
}

bool DisplayManager::NoVideoMarkShown() const {
  std::lock_guard lock(mutex_);
  return overlay_.noVideo();
}

void DisplayManager::SetSpeedMark(const QString& text) {
  ChangeOverlay([&] { return overlay_.SetSpeed(text); });
}

QString DisplayManager::SpeedMark() const {
  std::lock_guard lock(mutex_);
  return overlay_.speed();
}

void DisplayManager::SetHelp(const QStringList& lines) {
  std::lock_guard lock(mutex_);
  overlay_.SetHelp(lines);
  RedrawLocked();
}

}  // namespace orvix
