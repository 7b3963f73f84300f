/*
 * Runs one span job. Start arms the login timer and connects. Each control outcome then moves the
 * job on: once the control is live it asks for search mode, and once search mode is entered it
 * starts the session's span run. The run's result, a refusal or a link failure is mapped to a
 * SpanJob::Result, and End reports it. End acts at most once and stops the login timer.
 * ParseShownTime turns command-line time text into a record after checking its ranges and the
 * month's length.
 */
#include "tools/headless/span_job.h"

#include <cstdio>

#include "ui/status_texts.h"
#include "wire/calendar.h"
#include "wire/error_codes.h"
#include "wire/packed_date_time.h"

namespace orvix {
namespace {

// Time allowed from Start for the control to reach live. The timer is stopped on live or when the
// job ends.
constexpr std::chrono::seconds kLoginLimit{20};

}  // namespace

std::optional<DateTimeRecord> ParseShownTime(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  // Exactly six fields must convert. Any character after the seconds fills tail and makes sscanf
  // return 7, so trailing text is refused.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return {};
  // Year 1970..2105, month 1..12 and day at least 1. The day is checked against the month's length
  // next.
  if (y < 1970 || y > 2105 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59) return {};
  if (d > DaysInMonth(static_cast<uint16_t>(mo), static_cast<uint16_t>(y))) return {};  // 31 April, 30 February
  return MakeDateTimeRecord(y, mo, d, h, mi, s);
}

SpanJob::SpanJob(HeadlessClient& client, SpanTaker& taker, int group, const DateTimeRecord& from,
                 std::function<void()> beforeRun)
    : client_(client),
      taker_(taker),
      group_(group),
      from_(from),
      beforeRun_(std::move(beforeRun)),
      run_(client.session()) {
  // The listener id is kept so the destructor can remove this listener, whose lambda captures
  // this.
  listener_ = client_.control().AddListener([this](const ControlOutcome& o) { OnOutcome(o); });
  loginLimit_.setSingleShot(true);
  QObject::connect(&loginLimit_, &QTimer::timeout, [this] {
    End(Result::kLoginRefused, "no answer to the login within " + std::to_string(kLoginLimit.count()) + " s");
  });
}

// Removing the listener here means no outcome reaches the job after it is gone.
SpanJob::~SpanJob() { client_.control().RemoveListener(listener_); }

void SpanJob::Start(std::function<void(Result)> done) {
  done_ = std::move(done);
  started_ = std::chrono::steady_clock::now();
  loginLimit_.start(kLoginLimit);
  client_.Connect();
}

double SpanJob::Elapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

void SpanJob::End(Result result, std::string problem) {
  // A second End, for example a link failure arriving after the run already ended the job, is
  // ignored, so done_ is called at most once.
  if (ended_) return;
  ended_ = true;
  loginLimit_.stop();
  problem_ = std::move(problem);
  if (done_) done_(result);
}

void SpanJob::OnOutcome(const ControlOutcome& outcome) {
  // While the span run is running, this job ignores outcomes and waits for OnRunEnded.
  if (ended_ || run_.Running()) return;
  RecorderControl& control = client_.control();
  std::visit(
      Overloaded{
          [&](const outcome::StateChanged& s) {
            // searching_ keeps a second report of live from asking for search mode again.
            if (s.state != ControlState::kLive || searching_) return;
            loginLimit_.stop();
            const uint32_t channels = control.channelCount();
            // Groups hold four channels each, rounded up. With 6 channels, 6/4 + 1 gives 2 groups,
            // so groups 0 and 1 pass and group 2 ends the job.
            if (static_cast<uint32_t>(group_) >= channels / 4 + (channels % 4 ? 1 : 0)) {
              return End(Result::kNoRecording, "the recorder has no channel group " + std::to_string(group_ + 1));
            }
            searching_ = true;
            control.EnterSearch();
          },
          [&](const outcome::SearchModeEntered&) {
            if (!searching_) return;
            uint32_t date = 0, time = 0;
            // from_ is in shown time. The session clock converts it to recorder time before it is
            // packed into the date and time words the run asks for.
            PackDateTime(client_.session().clock().ToRecorderTime(from_), date, time);
            if (beforeRun_) beforeRun_();
            run_.Start(taker_, date, time, static_cast<uint32_t>(group_), [this](SpanRun::Result r) { OnRunEnded(r); });
          },
          [&](const outcome::LoginRefused& r) {
            // Uses the text for the recorder's error code when one came, else the generic
            // connection failure status.
            End(Result::kLoginRefused, r.errorCode ? ErrorCodeText(*r.errorCode) : status::kConnectionFailure);
          },
          [&](const outcome::ConnectRefused& r) { End(Result::kLoginRefused, status::Hint(r.problem)); },
          [&](const outcome::LinkFailed& f) {
            // A lost link after search mode was asked for counts as cut short. Before that, it
            // ends the job as a refused login.
            End(searching_ ? Result::kCutShort : Result::kLoginRefused, f.cause);
          },
          [](const auto&) {},
      },
      outcome);
}

void SpanJob::OnRunEnded(SpanRun::Result result) {
  switch (result) {
    // Cancelled runs are reported as no recording. Every case but kDone carries the run's problem
    // text.
    case SpanRun::Result::kDone: return End(Result::kDone);
    case SpanRun::Result::kStalled:
    case SpanRun::Result::kInterrupted:
    case SpanRun::Result::kLeftSearch:
      return End(Result::kCutShort, run_.Problem());
    case SpanRun::Result::kNoRecording:
    case SpanRun::Result::kCancelled:
      return End(Result::kNoRecording, run_.Problem());
    case SpanRun::Result::kTakerFailed:
      return End(Result::kTakerFailed, run_.Problem());
  }
}

}  // namespace orvix
