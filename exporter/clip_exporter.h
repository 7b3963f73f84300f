#pragma once
// ClipExporter: the pictures the decode thread presents, written to an MP4 file as the
// operator saw them: the group as the display composes it (upper cameras on top, lower ones
// below) or one camera cut out at its own size, with the shown time burned in at the bottom
// as the display stamps it. Each picture's place in the file comes from the recorder's time
// stamps and shown time (PictureTimeline), so gaps and rate changes are kept; the file's
// title names the cameras and its creation time is the first picture's shown time. Bookmarks
// inside the span become the file's chapters (ChapterPlaces says where they start).
//
// Pictures shown before the span's start are passed over, and the first one shown at its end
// or later marks the span done (pastEnd) without being written: a span of 20 s from
// 12:00:00 to 12:00:20 holds the pictures of the seconds 00 to 19. Every picture, written or not, is also
// handed to the next presenter when there is one (the viewer's display).
//
// Threads: the decode thread presents; any other thread reads the progress and finishes or
// abandons the file. One mutex covers the writer and the progress, so a finish waits for the
// picture being written at most and no picture is written after it.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QFont>
#include <QImage>

#include "exporter/chapter_places.h"
#include "exporter/export_chapter.h"
#include "exporter/mp4_writer.h"
#include "media/picture_timeline.h"
#include "media/frame_presenter.h"
#include "media/span_taker.h"
#include "render/text_picture_cache.h"
#include "wire/stream_info_record.h"

namespace orvix {

class ClipExporter : public FramePresenter, public SpanTaker {
 public:
  static constexpr int kWholeGroup = -1;

  struct Settings {
    std::string path;           // the final name; written as Mp4Writer::TemporaryName(path) until done
    int camera = kWholeGroup;   // or 0..3: the camera's quadrant (upper left .. lower right)
    bool stamp = true;          // the shown time burned in at the bottom
    uint32_t frameTicks = 3003; // 90 kHz ticks of one picture (3003 NTSC, 3600 PAL)
    // The span in shown time; pictures before `from` are passed over, the first at `to` or
    // later ends the export. None: no limit on that side.
    std::optional<DateTimeRecord> from, to;
    FramePresenter* next = nullptr;
  };

  struct Progress {
    uint64_t pictures = 0;  // written
    std::optional<DateTimeRecord> first, last;  // shown times of the first and last written
    int64_t lastPlace = 0;  // 90 kHz ticks from the first picture to the last
    bool pastEnd = false;   // a picture at `to` or later came
    bool failed = false;    // the file could not be written (Error says why)
    int width = 0, height = 0;
  };

  explicit ClipExporter(const Settings& settings);
  ~ClipExporter() override;  // abandons a file not finished
  ClipExporter(const ClipExporter&) = delete;
  ClipExporter& operator=(const ClipExporter&) = delete;

  // The camera titles of the group, for the file's title; any thread. Titles that come after
  // the first picture is written leave the title as it was.
  void SetTitles(const CameraTitles& titles) override;

  // The chapters of the file, in shown time; those outside the span are left out. Any
  // thread, before the first picture is written: later, the pictures already written could
  // not be placed, so the call is refused (false, logged) and the chapters stay as they were.
  bool SetChapters(std::vector<ExportChapter> chapters);

  // Pictures are written only once armed: those of the stream before the export's own (the
  // last live pictures) are passed on but never written. afterSequence: the record queue's
  // place where the export's stream starts (its search answer); a picture from a record at or
  // before it is of an earlier stream even when it is handed over after the arming. Any thread.
  void Arm(uint64_t afterSequence) override;

  void Present(const ComposedFrame& frame, const DateTimeRecord& shownTime) override;
  void PresentStamped(const ComposedFrame& frame, const DateTimeRecord& shownTime, uint32_t timeStamp) override;

  // Ends the file and gives it `finalPath` (Settings::path, or a name that says the file is
  // partial), or a name beside it when a file there is kept (Written says which). False when no
  // picture was written or the file could not be made whole: nothing is left under any name
  // then, and Error says why.
  bool Finish(const std::string& finalPath, Mp4Writer::Existing existing);
  void Abandon();

  Progress progress() const;
  std::string Error() const override;
  SpanTaker::Progress SpanProgress() const override;
  // Where Finish put the file ("" before, or when it failed).
  std::string Written() const;
  // The duration the file shows: from the first picture to the end of the last.
  double DurationSeconds() const;

 private:
  void WriteLocked(const ComposedFrame& frame, const DateTimeRecord& shownTime, uint32_t timeStamp);
  // The picture cut out and stamped in picture_, top row first; false when it has no room.
  bool Compose(const ComposedFrame& frame, const DateTimeRecord& shownTime);
  bool OpenFor(const DateTimeRecord& shownTime);
  void Stamp(const DateTimeRecord& shownTime);

  const Settings settings_;
  mutable std::mutex lock_;
  Mp4Writer writer_;
  PictureTimeline timeline_;
  ChapterPlaces chapters_;
  Progress progress_;
  bool armed_ = false;
  uint64_t armedAfter_ = 0;
  bool closed_ = false;  // finished or abandoned: later pictures are not written
  std::string error_;
  std::string title_;
  QImage picture_;
  QFont stampFont_;
  TextPictureCache texts_;
  uint32_t syntheticStamp_ = 0;
  bool warnedSize_ = false;
};

// The file's title for a group's camera titles: the one camera, or all of them in pane order.
std::string ExportTitle(const std::array<CameraTitle, kTitleCount>& titles, int camera);

}  // namespace orvix
