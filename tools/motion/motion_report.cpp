/*
 * Formats a motion search's results. Moments are shown as text with milliseconds, each event can
 * get a PNG thumbnail, and the events are printed as aligned lines or a JSON array, followed by a
 * one-line summary. WriteThumbnails must run before PrintEvents, because it fills the file names
 * PrintEvents adds to each event. With no folder the names stay empty and no picture is named. In
 * JSON mode the summary goes to standard error, so standard output holds only the array.
 */
#include "tools/motion/motion_report.h"

#include <QDir>
#include <cstdio>

#include "wire/calendar.h"

namespace orvix {

std::string MomentText(int64_t ms) {
  // Rounds toward minus infinity so the millisecond part stays 0..999. For -1 ms this gives second
  // -1 and .999, where plain division would give 0 and -1.
  const int64_t seconds = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
  const DateTimeRecord t = RecordFromSeconds(static_cast<uint32_t>(seconds));
  char text[40];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03d", unsigned{t.year}, unsigned{t.month},
                unsigned{t.day}, unsigned{t.hour}, unsigned{t.minute}, unsigned{t.second},
                static_cast<int>(ms - seconds * 1000));
  return text;
}

namespace {

// A JSON string: quotes, backslashes and control characters escaped.
std::string JsonQuoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + '"';
}

}  // namespace

bool MotionReport::WriteThumbnails(const std::vector<MotionSearch::Found>& events, const QString& folder) {
  // Sized to the events first so each event has a name slot, left empty when no picture is
  // written.
  thumbnailNames_.assign(events.size(), {});
  if (folder.isEmpty()) return true;
  bool all = true;
  for (size_t i = 0; i < events.size(); ++i) {
    std::string moment = MomentText(events[i].event.peakMs);
    for (char& c : moment) {
      // Spaces become underscores and colons dashes, so YYYY-MM-DD HH:MM:SS.mmm turns into
      // YYYY-MM-DD_HH-MM-SS.mmm in the file name.
      if (c == ' ' || c == ':') c = c == ' ' ? '_' : '-';
    }
    const QString path =
        QDir(folder).filePath(QStringLiteral("event-%1-%2.png").arg(i + 1, 3, 10, QChar('0')).arg(moment.c_str()));
    // A missing picture or a failed save is reported, leaves that name empty and makes the result
    // false. The remaining events are still tried.
    if (events[i].thumbnail.isNull() || !events[i].thumbnail.save(path, "PNG")) {
      std::fprintf(stderr, "orvix-motion: the picture of event %zu cannot be written to %s\n", i + 1,
                   path.toLocal8Bit().constData());
      all = false;
      continue;
    }
    thumbnailNames_[i] = path.toStdString();
  }
  return all;
}

void MotionReport::PrintEvents(const std::vector<MotionSearch::Found>& events) const {
  if (json_) std::printf("[");
  for (size_t i = 0; i < events.size(); ++i) {
    const MotionEvent& e = events[i].event;
    // Guards against PrintEvents running without WriteThumbnails, which would leave
    // thumbnailNames_ shorter than the events.
    const std::string& picture = i < thumbnailNames_.size() ? thumbnailNames_[i] : std::string();
    if (json_) {
      // A comma goes before every object but the first, and each object starts on its own line.
      std::printf("%s\n  {\"start\": \"%s\", \"end\": \"%s\", \"peak\": \"%s\", \"share\": %.4f", i ? "," : "",
                  MomentText(e.startMs).c_str(), MomentText(e.endMs).c_str(), MomentText(e.peakMs).c_str(),
                  e.peakShare);
      if (!picture.empty()) std::printf(", \"thumbnail\": %s", JsonQuoted(picture).c_str());
      std::printf("}");
    } else {
      std::printf("%s  %s  peak %s  %5.1f%%%s%s\n", MomentText(e.startMs).c_str(), MomentText(e.endMs).c_str(),
                  MomentText(e.peakMs).c_str(), e.peakShare * 100, picture.empty() ? "" : "  ", picture.c_str());
    }
  }
  // An empty list prints as [] on one line.
  if (json_) std::printf("%s]\n", events.empty() ? "" : "\n");
  std::fflush(stdout);
}

void MotionReport::PrintSummary(size_t events, const MotionSearch::Progress& p, double elapsedSeconds) const {
  // The span covered runs from the first to the last picture seen, not the requested span, and is
  // 0 when no picture came.
  const double span = p.firstMs && p.lastMs ? static_cast<double>(*p.lastMs - *p.firstMs) / 1000.0 : 0.0;
  std::fprintf(json_ ? stderr : stdout, "%zu events; %llu pictures over %.1f s of recording in %.1f s, %.1fx real time\n",
               events, static_cast<unsigned long long>(p.pictures), span, elapsedSeconds,
               elapsedSeconds > 0 ? span / elapsedSeconds : 0.0);
  std::fflush(json_ ? stderr : stdout);
}

}  // namespace orvix
