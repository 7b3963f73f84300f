#pragma once
// SpanRun: one span of the recording played as fast as it decodes into a taker (an exporter's
// file, a motion search), over the session's recorder control. The control must be in search mode with its link up. The run
// asks for the span's first moment and plays the chosen group from what is found, with the
// decode thread unpaced (so none of the span's sound is played), and ends:
// - done at the span's end, or at the end of the recording once what came is decoded;
// - stalled when no picture has come for the stall limit;
// - with no recording when the search is refused, goes unanswered, or playback is refused;
// - interrupted when the link is lost, or the recorder sends another error while playing;
// - when search mode is left, the taker fails (a file that cannot be written), or the owner
//   cancels.
// The owner decides what becomes of what was taken. The viewer's Ctrl+E and Ctrl+M,
// orvix-export and orvix-motion share it.
//
// Window thread only; it looks at the taker's progress every 20 ms while it runs.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QTimer>

#include "exporter/clip_exporter.h"
#include "exporter/export_chapter.h"
#include "media/span_taker.h"
#include "session/control_outcome.h"
#include "wire/recorder_clock.h"

namespace orvix {

class Session;

class SpanRun {
 public:
  enum class Result {
    kDone,
    kStalled,
    kNoRecording,
    kInterrupted,
    kLeftSearch,
    kTakerFailed,
    kCancelled,
  };
  struct Limits {
    std::chrono::milliseconds answer{15000};  // for the search's answer
    std::chrono::milliseconds stall{15000};   // between two pictures while playing
    std::chrono::milliseconds drain{5000};    // for the records already received, at the recording's end
  };

  explicit SpanRun(Session& session) : SpanRun(session, Limits()) {}
  SpanRun(Session& session, const Limits& limits);
  ~SpanRun();
  SpanRun(const SpanRun&) = delete;
  SpanRun& operator=(const SpanRun&) = delete;

  // Plays group `group` (0..3) from the moment (recorder time, packed) into `taker`, which
  // must outlive the run. `done` is called once, on the window thread, when the run ends; not
  // when the run is destroyed first.
  void Start(SpanTaker& taker, uint32_t date, uint32_t time, uint32_t group, std::function<void(Result)> done);
  // Ends a run under way as cancelled.
  void Cancel();
  bool Running() const { return phase_ != Phase::kIdle; }
  // Why it ended, in the recorder's or the writer's own words ("" when done).
  const std::string& Problem() const { return problem_; }

 private:
  enum class Phase { kIdle, kSearching, kPlaying, kDraining };
  void OnOutcome(const ControlOutcome& outcome);
  void Look();
  void End(Result result, std::string problem = {});

  Session& session_;
  SpanTaker* taker_ = nullptr;
  const Limits limits_;
  int listener_ = 0;
  QTimer timer_;
  Phase phase_ = Phase::kIdle;
  std::function<void(Result)> done_;
  std::string problem_;
  std::chrono::steady_clock::time_point phaseStarted_{};
  uint64_t pictures_ = 0;       // taken at the last look
  uint64_t drainRecords_ = 0;   // taken by the decode thread at the last look while draining
};

const char* SpanResultName(SpanRun::Result result);

// FILE.mp4 -> FILE-partial.mp4: the name a file cut short is kept under.
std::string PartialName(const std::string& path);

// Gives an exporter that has not written a picture yet the span's bookmarks (moments in
// recorder time, any order) as its file's chapters, turned into the shown time it places
// pictures by; those that are no moment of the recorder are left out. Without bookmarks the
// exporter stays as it was made.
void GiveChapters(ClipExporter& exporter, const RecorderClock& clock, std::vector<ExportChapter> chapters);

}  // namespace orvix
