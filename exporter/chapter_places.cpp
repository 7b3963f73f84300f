/*
 * Places an export's chapters on the file's clock while pictures are written. The constructor
 * drops chapters outside the span and stores the rest earliest-last. Written takes every waiting
 * chapter that a written picture's second has reached and gives it that picture's place. Chapters
 * turns those starts into back-to-back ranges that run to the file's end.
 */
#include "exporter/chapter_places.h"

#include <algorithm>
#include <cstdio>

#include "media/media_log.h"

namespace orvix {

std::string TimeOfDayText(int64_t seconds) {
  constexpr int64_t kDay = 86400;
  // The double modulo keeps negative seconds inside one day: -1 gives ((-1 % 86400) + 86400) %
  // 86400 = 86399, so "23:59:59".
  const int64_t s = ((seconds % kDay) + kDay) % kDay;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                static_cast<int>(s % 60));
  return text;
}

ChapterPlaces::ChapterPlaces(std::vector<ExportChapter> chapters, std::optional<int64_t> from,
                             std::optional<int64_t> to)
    : spanHasStart_(from.has_value()) {
  const size_t given = chapters.size();
  // The span is half-open, so a moment equal to `from` stays and one equal to `to` is dropped.
  std::erase_if(chapters, [&](const ExportChapter& c) { return (from && c.moment < *from) || (to && c.moment >= *to); });
  if (chapters.size() != given) {
    qCInfo(lcMedia) << "export:" << given - chapters.size() << "of" << given << "chapters lie outside the span";
  }
  // Equal moments keep the order they were given in.
  std::stable_sort(chapters.begin(), chapters.end(),
                   [](const ExportChapter& a, const ExportChapter& b) { return a.moment < b.moment; });
  // Reversed so the earliest chapter sits at the back, where Written can take it with pop_back.
  waiting_.assign(std::make_move_iterator(chapters.rbegin()), std::make_move_iterator(chapters.rend()));
}

void ChapterPlaces::Written(int64_t shownSeconds, int64_t place) {
  // Only on the first picture; it also fixes the second that names the opening chapter in
  // Chapters.
  if (!firstSeconds_) {
    firstSeconds_ = shownSeconds;
    // A span without a first moment starts at its first picture.
    if (!spanHasStart_) std::erase_if(waiting_, [&](const ExportChapter& c) { return c.moment < shownSeconds; });
  }
  // One picture can take several chapters: with chapters at seconds 10 and 12 and the first
  // picture at second 15, both land on that picture's place.
  while (!waiting_.empty() && waiting_.back().moment <= shownSeconds) {
    ExportChapter& c = waiting_.back();
    std::string title = c.title.empty() ? TimeOfDayText(c.moment) : std::move(c.title);
    // Places are nondecreasing, so a chapter sharing the last start merges into it as "A / B"
    // instead of making a chapter of no length.
    if (!placed_.empty() && placed_.back().start == place) {
      placed_.back().title += " / " + title;
    } else {
      placed_.push_back(FileChapter{place, place, std::move(title)});
    }
    waiting_.pop_back();
  }
}

std::vector<FileChapter> ChapterPlaces::Chapters(int64_t fileEnd) const {
  std::vector<FileChapter> out;
  // An opening chapter is added only when the first start lies inside the file after 0.
  // firstSeconds_ is set here, because Written sets it before placing anything.
  if (!placed_.empty() && placed_.front().start > 0 && placed_.front().start < fileEnd) {
    out.push_back(FileChapter{0, fileEnd, TimeOfDayText(*firstSeconds_)});
  }
  for (const FileChapter& c : placed_) {
    // placed_ is sorted by start, so every later chapter also starts past the file's end.
    if (c.start >= fileEnd) break;
    // Each chapter ends at the next one's start, and the last runs to fileEnd. For starts 9000 and
    // 27000 with fileEnd 45000, the result is [0,9000) named by time, then [9000,27000) and
    // [27000,45000).
    if (!out.empty()) out.back().end = c.start;
    out.push_back(c);
    out.back().end = fileEnd;
  }
  return out;
}

}  // namespace orvix
