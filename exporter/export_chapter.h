#pragma once
// Chapters of an exported file, as plain data: what the export is handed (a moment and a
// title, one per bookmark) and what goes into the file (a start, an end and a title on the
// file's clock). The bookmarks themselves live above the exporter and the session; the layers
// that hold them turn them into these.

#include <cstdint>
#include <string>

namespace orvix {

struct ExportChapter {
  // Whole seconds since 1970 as wire/calendar.h counts them. GiveChapters (session/span_run.h)
  // takes them in recorder time, as the bookmarks hold them; the exporter takes them in shown
  // time, the pictures' own.
  int64_t moment = 0;
  // One line of UTF-8; empty: the moment's shown time of day, "HH:MM:SS".
  std::string title;
  bool operator==(const ExportChapter&) const = default;
};

struct FileChapter {
  int64_t start = 0;  // 90 kHz ticks after the file's first picture
  int64_t end = 0;    // the next chapter's start, or the file's end
  std::string title;
  bool operator==(const FileChapter&) const = default;
};

}  // namespace orvix
