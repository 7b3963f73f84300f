#pragma once
// What orvix-motion prints: one line per event, or a JSON array of them, on standard output;
// the thumbnails written into their folder; and the summary (on standard output after the
// lines, on standard error after a JSON array so that standard output stays one document).

#include <QString>
#include <string>
#include <vector>

#include "motion/motion_search.h"

namespace orvix {

// Milliseconds since 1970 on the shown clock as "YYYY-MM-DD HH:MM:SS.mmm".
std::string MomentText(int64_t ms);

class MotionReport {
 public:
  explicit MotionReport(bool json) : json_(json) {}

  // Writes each event's thumbnail as a PNG into `folder` (nothing for an empty folder);
  // false, told on standard error, when one cannot be written.
  bool WriteThumbnails(const std::vector<MotionSearch::Found>& events, const QString& folder);
  void PrintEvents(const std::vector<MotionSearch::Found>& events) const;
  void PrintSummary(size_t events, const MotionSearch::Progress& progress, double elapsedSeconds) const;

 private:
  bool json_;
  std::vector<std::string> thumbnailNames_;  // per event, once written
};

}  // namespace orvix
