#pragma once
// orvix-export's job: log in, leave live for search mode, then the session's export run plays
// the span into the exporter. Its steps follow the recorder control's outcomes on the Qt event
// loop of the thread that made it; the end is told once, with why.

#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "exporter/clip_exporter.h"
#include "exporter/export_chapter.h"
#include "session/export_run.h"
#include "tools/headless/headless_client.h"

namespace orvix {

class ExportJob {
 public:
  enum class Result {
    kDone,         // the span, or the recording up to its end, is in the file
    kCutShort,     // the link was lost or the pictures stopped: what came is kept under another name
    kNoRecording,  // nothing recorded in the span (the recorder's error, or no picture)
    kLoginRefused,
    kWriteFailed,  // the file could not be written
  };

  // group: 0..3; `from` in shown time; `chapters`: bookmarks in recorder time (ExportRun).
  ExportJob(HeadlessClient& client, ClipExporter& exporter, int group, const DateTimeRecord& from,
            std::vector<ExportChapter> chapters = {});
  ~ExportJob();

  // Connects and runs; `done` is called once on this thread with the result.
  void Start(std::function<void(Result)> done);

  // The recorder's or the writer's own words for the failure.
  const std::string& Problem() const { return problem_; }
  // Seconds since Start.
  double Elapsed() const;

 private:
  void OnOutcome(const ControlOutcome& outcome);
  void OnRunEnded(ExportRun::Result result);
  void End(Result result, std::string problem = {});

  HeadlessClient& client_;
  ClipExporter& exporter_;
  const int group_;
  const DateTimeRecord from_;
  std::vector<ExportChapter> chapters_;
  ExportRun run_;
  int listener_ = 0;
  bool searching_ = false;  // search mode asked for; the run starts once it is entered
  bool ended_ = false;
  QTimer loginLimit_;
  std::chrono::steady_clock::time_point started_{};
  std::string problem_;
  std::function<void(Result)> done_;
};

// "YYYY-MM-DD HH:MM:SS" as a shown time (seconds only); nothing when it is not such a moment.
std::optional<DateTimeRecord> ParseShownTime(const std::string& text);

}  // namespace orvix
