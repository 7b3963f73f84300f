#pragma once
// Where an export's chapters start on the file's clock. A chapter starts on the first picture
// written at its moment or later, so it takes the place PictureTimeline gave that picture: the
// start of the pictures of its second, or the first picture after a gap in the recording it
// falls in. One whose moment comes before the first picture starts the file. Each ends where
// the next one starts, or at the file's end.
//
// The chapters cover the file from its start: an MP4 chapter track has no room before its
// first chapter (libavformat's muxer moves that chapter to the start, and readers take it from
// there). So when no bookmark starts the file, a chapter named after the first picture's shown
// time of day runs from the start to the first bookmark's.
//
// Chapters outside the span are left out: before its first moment (before the first picture
// when the span has no first moment), at its last moment or later, and after the last picture
// written (the recording or the export ended first). Chapters that start on the same picture
// become one, their titles joined by " / ": a chapter of no length would hide the other.
//
// Used by one thread at a time (under the exporter's lock).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exporter/export_chapter.h"

namespace orvix {

class ChapterPlaces {
 public:
  ChapterPlaces() = default;
  // `chapters` in shown time, in any order; `from` and `to`: the span in shown seconds, [from, to).
  ChapterPlaces(std::vector<ExportChapter> chapters, std::optional<int64_t> from, std::optional<int64_t> to);

  // Each picture written, in order: its shown second and its place.
  void Written(int64_t shownSeconds, int64_t place);

  // The chapters placed so far, sorted by start, in a file that ends at `fileEnd`.
  std::vector<FileChapter> Chapters(int64_t fileEnd) const;

  // How many are still waiting for a picture at their moment or later.
  size_t Waiting() const { return waiting_.size(); }

 private:
  std::vector<ExportChapter> waiting_;  // latest moment first, so the next is at the back
  std::vector<FileChapter> placed_;     // start and title; Chapters gives the ends
  bool spanHasStart_ = false;
  std::optional<int64_t> firstSeconds_;  // the first picture's shown second
};

// "HH:MM:SS" of a moment in whole seconds since 1970: a chapter's title when its note is empty.
std::string TimeOfDayText(int64_t seconds);

}  // namespace orvix
