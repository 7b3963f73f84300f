#pragma once
// One span of the recording played through a headless client into a ClipExporter: the live
// stream stopped, the span's start searched, playback started with the decode thread
// unpaced (the go-ahead goes out at each key frame as soon as it is decoded), and the export
// ended at the span's end, at the end of the recording, on the recorder's error or when the
// link is lost. Driven by a timer on the Qt event loop of the thread that made it.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <string>

#include "exporter/clip_exporter.h"
#include "tools/headless/headless_client.h"

namespace orvix {

class SpanExport {
 public:
  enum class Result {
    kRunning,
    kDone,          // the span, or the recording up to its end, is in the file
    kNoRecording,   // nothing recorded in the span (the recorder's error, or no picture)
    kLoginRefused,
    kLinkLost,      // the file so far is kept under a name that says so
    kWriteFailed,   // the file could not be written
  };

  // group: 0..3; shown times of the span.
  SpanExport(HeadlessClient& client, ClipExporter& exporter, int group, const DateTimeRecord& from);

  // Connects and runs; `done` is called once on this thread with the result.
  void Start(std::function<void(Result)> done);

  // The recorder's or the writer's own words for the failure.
  const std::string& Problem() const { return problem_; }
  // Seconds since Start.
  double Elapsed() const;

 private:
  enum class Phase { kLogin, kStoppingLive, kSearching, kPlaying, kDraining, kEnded };
  void Tick();
  void End(Result result);

  HeadlessClient& client_;
  ClipExporter& exporter_;
  const int group_;
  const DateTimeRecord from_;
  Phase phase_ = Phase::kLogin;
  QTimer poll_;
  std::chrono::steady_clock::time_point started_, phaseStarted_, lastProgress_;
  uint64_t lastPictures_ = 0;
  uint64_t lastRecords_ = 0;  // records the decode thread had taken at the last look (draining)
  size_t messagesSeen_ = 0;
  std::string problem_;
  std::function<void(Result)> done_;
};

// "YYYY-MM-DD HH:MM:SS" as a shown time (seconds only); nothing when it is not such a moment.
std::optional<DateTimeRecord> ParseShownTime(const std::string& text);

// FILE.mp4 -> FILE-partial.mp4: the name a file cut short by a lost link is kept under.
std::string PartialName(const std::string& path);

}  // namespace orvix
