#include "session/span_run.h"

#include <utility>

#include "exporter/file_name.h"
#include "session/session.h"
#include "session/session_log.h"
#include "wire/calendar.h"
#include "wire/error_codes.h"

namespace orvix {
namespace {

using Clock = std::chrono::steady_clock;

std::string Seconds(std::chrono::milliseconds limit) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) + " s";
}

}  // namespace

void GiveChapters(ClipExporter& exporter, const RecorderClock& clock, std::vector<ExportChapter> chapters) {
  if (chapters.empty()) return;
  std::vector<ExportChapter> shown;
  shown.reserve(chapters.size());
  for (ExportChapter& c : chapters) {
    const int64_t moment =
        c.moment >= 0 && c.moment <= UINT32_MAX
            ? SecondsFromRecord(clock.ToShownTime(RecordFromSeconds(static_cast<uint32_t>(c.moment))))
            : -1;
    if (moment < 0) {
      qCWarning(lcSession) << "export: the chapter at" << c.moment << "is no moment of the recorder; left out";
      continue;
    }
    shown.push_back(ExportChapter{moment, std::move(c.title)});
  }
  exporter.SetChapters(std::move(shown));
}

const char* SpanResultName(SpanRun::Result result) {
  switch (result) {
    case SpanRun::Result::kDone: return "done";
    case SpanRun::Result::kStalled: return "stalled";
    case SpanRun::Result::kNoRecording: return "no recording";
    case SpanRun::Result::kInterrupted: return "interrupted";
    case SpanRun::Result::kLeftSearch: return "search mode left";
    case SpanRun::Result::kTakerFailed: return "taker failed";
    case SpanRun::Result::kCancelled: return "cancelled";
  }
  return "?";
}

std::string PartialName(const std::string& path) { return NameWithSuffix(path, "partial"); }

SpanRun::SpanRun(Session& session, const Limits& limits) : session_(session), limits_(limits) {
  timer_.setInterval(20);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
  listener_ = session_.control().AddListener([this](const ControlOutcome& o) { OnOutcome(o); });
}

SpanRun::~SpanRun() {
  session_.control().RemoveListener(listener_);
  if (Running()) {
    done_ = nullptr;
    End(Result::kCancelled, "cancelled");
  }
}

void SpanRun::Start(SpanTaker& taker, uint32_t date, uint32_t time, uint32_t group,
                    std::function<void(Result)> done) {
  taker_ = &taker;
  done_ = std::move(done);
  problem_.clear();
  pictures_ = 0;
  phase_ = Phase::kSearching;
  phaseStarted_ = Clock::now();
  // As fast as it decodes: the span is not watched at its own pace, nor heard. The sound
  // already queued would go on for half a second over it; the audio switch stays as it is.
  session_.decoder().SetPaced(false);
  session_.audio().Reset();
  timer_.start();
  session_.control().PlayFrom(date, time, group);
}

void SpanRun::Cancel() {
  if (Running()) End(Result::kCancelled, "cancelled");
}

void SpanRun::End(Result result, std::string problem) {
  phase_ = Phase::kIdle;
  timer_.stop();
  // The rest of the span's stream, already here, is neither played aloud nor shown at real
  // time once the run is over.
  session_.control().PassOverQueued();
  session_.decoder().SetPaced(true);
  problem_ = std::move(problem);
  RecorderControl& control = session_.control();
  // No more go-aheads: the recorder stops after what it was allowed to send.
  if (control.PlaybackRunning() && control.InSearchStream() && control.IsLinkUp()) control.Pause();
  taker_ = nullptr;
  qCInfo(lcSession) << "span run" << SpanResultName(result) << problem_.c_str();
  if (std::function<void(Result)> done = std::move(done_)) done(result);
}

void SpanRun::OnOutcome(const ControlOutcome& outcome) {
  if (!Running()) return;
  std::visit(Overloaded{
                 // Armed only now, from the answer's place in the record queue: pictures of the
                 // stream before the span's (still queued from before the search, or decoded
                 // while the answer came) are never taken.
                 [this](const outcome::SearchFound&) {
                   if (phase_ == Phase::kSearching) taker_->Arm(session_.records().StreamStart());
                 },
                 [this](const outcome::PlaybackStarted&) {
                   if (phase_ != Phase::kSearching) return;
                   phase_ = Phase::kPlaying;
                   phaseStarted_ = Clock::now();
                 },
                 [this](const outcome::RecorderError& e) {
                   if (phase_ == Phase::kSearching) return End(Result::kNoRecording, ErrorCodeText(e.code));
                   if (phase_ != Phase::kPlaying) return;
                   if (e.code == kErrEndOfData) {
                     // The recording ends inside the span: what is queued is decoded first.
                     phase_ = Phase::kDraining;
                     phaseStarted_ = Clock::now();
                     drainRecords_ = session_.decoder().Totals().records;
                     return;
                   }
                   End(pictures_ > 0 ? Result::kInterrupted : Result::kNoRecording, ErrorCodeText(e.code));
                 },
                 [this](const outcome::Status& s) {
                   if (s.word == StatusWord::kSearchStreamError) {
                     End(Result::kNoRecording, "the recorder refused to play the span");
                   }
                 },
                 [this](const outcome::LinkDown&) { End(Result::kInterrupted, "the link was lost"); },
                 [this](const outcome::LiveModeEntered&) { End(Result::kLeftSearch, "search mode was left"); },
                 [](const auto&) {},
             },
             outcome);
}

void SpanRun::Look() {
  if (!Running()) return;
  const auto now = Clock::now();
  const SpanTaker::Progress p = taker_->SpanProgress();
  if (p.failed) return End(Result::kTakerFailed, taker_->Error());
  switch (phase_) {
    case Phase::kSearching:
      if (now - phaseStarted_ > limits_.answer) End(Result::kNoRecording, "no answer to the search");
      return;
    case Phase::kPlaying:
      if (p.pastEnd) return End(Result::kDone);
      if (p.pictures != pictures_) {
        pictures_ = p.pictures;
        phaseStarted_ = now;  // the stall limit counts from the last picture taken
      } else if (now - phaseStarted_ > limits_.stall) {
        End(pictures_ > 0 ? Result::kStalled : Result::kNoRecording,
            "no picture came for " + Seconds(limits_.stall));
      }
      return;
    case Phase::kDraining: {
      const uint64_t records = session_.decoder().Totals().records;
      const bool still = records == drainRecords_ && session_.records().IsEmpty();
      drainRecords_ = records;
      // Two looks in a row with nothing taken and nothing queued: the last record is decoded.
      if (still || now - phaseStarted_ > limits_.drain) End(Result::kDone);
      return;
    }
    case Phase::kIdle:
      return;
  }
}

}  // namespace orvix
