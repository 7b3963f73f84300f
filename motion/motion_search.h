#pragma once
// MotionSearch: one camera of a span of the recording searched for motion while the span
// plays as fast as it decodes (the session's span run). It takes the decode thread's pictures
// before any colour conversion (PictureTap), reads the camera's part of the brightness plane
// (every other row of the woven group picture) and feeds it to a detector (motion_detector.h); the span's pictures are neither
// converted nor shown. Each picture's moment is its shown time, placed to the millisecond by
// its record's 90 kHz stamp (PictureTimeline), so events carry moments on the shown clock.
//
// Threads: the decode thread calls TakePicture; the span run and the owner (any thread) arm
// it and read progress, events and activity; one lock guards what both touch. Finish once
// the run has ended and no picture comes any more.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "media/picture_tap.h"
#include "media/picture_timeline.h"
#include "media/span_taker.h"
#include "motion/motion_detector.h"
#include "motion/motion_region.h"
#include "motion/peak_picture.h"
#include "wire/date_time_record.h"

namespace orvix {

class MotionSearch : public PictureTap, public SpanTaker {
 public:
  static constexpr int kWholePicture = -1;

  struct Settings {
    int camera = 0;  // 0..3: the camera's quadrant of the group picture; kWholePicture: all of it
    MotionSettings detection;  // its region is taken from `region` at the first picture
    MotionRegion region;       // empty: the whole camera
    // The span in shown time: pictures before `from` are not searched; one at `to` or later
    // ends it.
    std::optional<DateTimeRecord> from, to;
    bool thumbnails = false;  // make each event's peak picture into a thumbnail
  };

  // An event found; its moments are milliseconds since 1970 on the shown clock.
  struct Found {
    MotionEvent event;
    QImage thumbnail;  // null unless asked for
  };

  // The region's largest moving share within one shown second, for an activity strip.
  struct SecondActivity {
    int64_t second = 0;  // since 1970 on the shown clock
    float share = 0.0f;
  };

  struct Progress {
    uint64_t pictures = 0;  // searched
    std::optional<int64_t> firstMs, lastMs;  // moments of the first and last picture searched
    bool pastEnd = false;
  };

  explicit MotionSearch(const Settings& settings);

  bool TakePicture(const DecodedPicture& picture, const DateTimeRecord& shownTime, uint32_t timeStamp,
                   uint64_t recordSequence) override;

  void Arm(uint64_t afterSequence) override;
  SpanTaker::Progress SpanProgress() const override;
  std::string Error() const override { return {}; }

  Progress progress() const;
  // The events closed so far.
  std::vector<Found> Events() const;
  size_t EventCount() const;
  // Closes the event still open at the span's end; the events, all of them.
  std::vector<Found> Finish();
  std::vector<SecondActivity> Activity() const;

  // The camera's own picture within a decoded group picture (camera_quadrant.h): its planes
  // seen with every other row; the whole picture for kWholePicture; empty for no such camera.
  static DecodedPicture CameraPicture(const DecodedPicture& picture, int camera);

 private:
  void CloseLocked(const MotionEvent& event);
  int64_t MomentMsLocked(const DateTimeRecord& shownTime, uint32_t timeStamp);

  const Settings settings_;
  mutable std::mutex lock_;
  MotionDetector detector_;
  PictureTimeline timeline_;
  std::optional<int64_t> firstSecond_;
  PeakPicture peak_;
  std::optional<PixelBox> region_;  // the region in camera pixels, from the first picture on
  bool armed_ = false;
  uint64_t armedAfter_ = 0;
  Progress progress_;
  std::vector<Found> events_;
  std::vector<SecondActivity> activity_;
};

}  // namespace orvix
