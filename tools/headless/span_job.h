#pragma once
// The job of orvix-export and orvix-motion: log in, leave live for search mode, then the
// session's span run plays the span into the taker (the exporter, the motion search). Its
// steps follow the recorder control's outcomes on the Qt event loop of the thread that made
// it; the end is told once, with why.

#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "media/span_taker.h"
#include "session/span_run.h"
#include "tools/headless/headless_client.h"

namespace orvix {

class SpanJob {
 public:
  enum class Result {
    kDone,         // the span, or the recording up to its end, is taken
    kCutShort,     // the link was lost or the pictures stopped: what came is taken
    kNoRecording,  // nothing recorded in the span (the recorder's error, or no picture)
    kLoginRefused,
    kTakerFailed,  // the taker could not go on (a file that could not be written)
  };

  // group: 0..3; `from` in shown time. `beforeRun` is called once logged in and in search
  // mode, right before the span is asked for: the recorder's clock is known from then on (an
  // export gives its chapters there).
  SpanJob(HeadlessClient& client, SpanTaker& taker, int group, const DateTimeRecord& from,
          std::function<void()> beforeRun = {});
  ~SpanJob();

  // Connects and runs; `done` is called once on this thread with the result.
  void Start(std::function<void(Result)> done);

  // The recorder's or the taker's own words for the failure.
  const std::string& Problem() const { return problem_; }
  // Seconds since Start.
  double Elapsed() const;

 private:
  void OnOutcome(const ControlOutcome& outcome);
  void OnRunEnded(SpanRun::Result result);
  void End(Result result, std::string problem = {});

  HeadlessClient& client_;
  SpanTaker& taker_;
  const int group_;
  const DateTimeRecord from_;
  std::function<void()> beforeRun_;
  SpanRun run_;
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
