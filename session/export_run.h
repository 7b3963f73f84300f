#pragma once
// ExportRun: one span of the recording played as fast as it decodes into an exporter, over the
// session's recorder control. The control must be in search mode with its link up. The run
// asks for the span's first moment and plays the chosen group from what is found, with the
// decode thread unpaced (so none of the span's sound is played), and ends:
// - done at the span's end, or at the end of the recording once what came is decoded;
// - stalled when no picture has come for the stall limit;
// - with no recording when the search is refused, goes unanswered, or playback is refused;
// - interrupted when the link is lost, or the recorder sends another error while playing;
// - when search mode is left, the file cannot be written, or the owner cancels.
// The owner decides what becomes of the file. The viewer's Ctrl+E and orvix-export share it.
// Bookmarks handed to the run become the file's chapters: the run turns their recorder time
// into the shown time the exporter places pictures by.
//
// Window thread only; it looks at the exporter's progress every 20 ms while it runs.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QTimer>

#include "exporter/clip_exporter.h"
#include "exporter/export_chapter.h"
#include "session/control_outcome.h"

namespace orvix {

class Session;

class ExportRun {
 public:
  enum class Result {
    kDone,
    kStalled,
    kNoRecording,
    kInterrupted,
    kLeftSearch,
    kWriteFailed,
    kCancelled,
  };
  struct Limits {
    std::chrono::milliseconds answer{15000};  // for the search's answer
    std::chrono::milliseconds stall{15000};   // between two pictures while playing
    std::chrono::milliseconds drain{5000};    // for the records already received, at the recording's end
  };

  explicit ExportRun(Session& session) : ExportRun(session, Limits()) {}
  ExportRun(Session& session, const Limits& limits);
  ~ExportRun();
  ExportRun(const ExportRun&) = delete;
  ExportRun& operator=(const ExportRun&) = delete;

  // Plays group `group` (0..3) from the moment (recorder time, packed) into `exporter`, which
  // must outlive the run. `done` is called once, on the window thread, when the run ends; not
  // when the run is destroyed first.
  void Start(ClipExporter& exporter, uint32_t date, uint32_t time, uint32_t group, std::function<void(Result)> done) {
    Start(exporter, date, time, group, {}, std::move(done));
  }
  // The same, with the bookmarks of the span as `chapters` (moments in recorder time, any
  // order); the exporter must not have written a picture yet. Bookmarks outside the span, or
  // after the last picture, are left out of the file.
  void Start(ClipExporter& exporter, uint32_t date, uint32_t time, uint32_t group, std::vector<ExportChapter> chapters,
             std::function<void(Result)> done);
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
  ClipExporter* exporter_ = nullptr;
  const Limits limits_;
  int listener_ = 0;
  QTimer timer_;
  Phase phase_ = Phase::kIdle;
  std::function<void(Result)> done_;
  std::string problem_;
  std::chrono::steady_clock::time_point phaseStarted_{};
  uint64_t pictures_ = 0;       // written at the last look
  uint64_t drainRecords_ = 0;   // taken by the decode thread at the last look while draining
};

const char* ExportResultName(ExportRun::Result result);

// FILE.mp4 -> FILE-partial.mp4: the name a file cut short is kept under.
std::string PartialName(const std::string& path);

}  // namespace orvix
