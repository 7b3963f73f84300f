/*
 * Runs one span export as a phase machine that a 10 ms timer ticks: login, a pause after stopping
 * live, the search for the span's start, playback into the exporter, and a short drain after the
 * recorder's end of data. Each tick reads the headless view's status line and message boxes and
 * the session's shared view state, then either moves on or ends. End sets the ended phase, so
 * later ticks do nothing, and reports the result through the callback given to Start. Also parses
 * shown times from the command line and names the file kept after a cut.
 */
#include "tools/export/export_span.h"

#include <cstdio>

#include "link/status_texts.h"
#include "wire/calendar.h"
#include "wire/error_codes.h"
#include "wire/packed_date_time.h"
#include "wire/requests.h"

namespace orvix {
namespace {

using Clock = std::chrono::steady_clock;

// The live stream's last records arrive and are decoded during this pause, before the search.
constexpr std::chrono::milliseconds kLiveStopPause{300};
// No picture for this long while playing: the recorder has stopped sending.
constexpr std::chrono::seconds kStallLimit{15};
// The same limit also bounds the wait for the search's answer.
constexpr std::chrono::seconds kLoginLimit{20};
// The longest wait for the last records to be decoded after the end of data, should they never
// settle.
constexpr std::chrono::seconds kDrainLimit{5};

}  // namespace

std::optional<DateTimeRecord> ParseShownTime(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  // The trailing %c makes any text after the seconds give 7 matches, so only exactly six fields
  // are accepted.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return {};
  if (y < 1970 || y > 2105 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59) return {};
  if (d > DaysInMonth(static_cast<uint16_t>(mo), static_cast<uint16_t>(y))) return {};  // 31 April, 30 February
  return MakeDateTimeRecord(y, mo, d, h, mi, s);
}

std::string PartialName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot that appears only in a folder name does not count: out.d/clip gives out.d/clip-partial,
  // while clip.mp4 gives clip-partial.mp4.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "-partial";
  return path.substr(0, dot) + "-partial" + path.substr(dot);
}

SpanExport::SpanExport(HeadlessClient& client, ClipExporter& exporter, int group, const DateTimeRecord& from)
    : client_(client), exporter_(exporter), group_(group), from_(from) {
  poll_.setInterval(10);
  QObject::connect(&poll_, &QTimer::timeout, [this] { Tick(); });
}

void SpanExport::Start(std::function<void(Result)> done) {
  done_ = std::move(done);
  // Phase and stall timing start here, so the login limit covers the connection too.
  started_ = phaseStarted_ = lastProgress_ = Clock::now();
  client_.session().connection().Connect();
  poll_.start();
}

double SpanExport::Elapsed() const { return std::chrono::duration<double>(Clock::now() - started_).count(); }

void SpanExport::End(Result result) {
  phase_ = Phase::kEnded;
  poll_.stop();
  if (done_) done_(result);
}

void SpanExport::Tick() {
  Session& session = client_.session();
  HeadlessView& view = client_.view();
  ViewState& state = session.state();
  const auto now = Clock::now();
  const std::vector<std::string> boxes = view.MessageBoxes();
  const std::string status = view.Status();
  // Boxes only accumulate, so a longer list means a new one. Only the newest is read, and the
  // count is taken on every tick, so each box is seen once.
  const bool newBox = boxes.size() > messagesSeen_;
  const std::string box = newBox ? boxes.back() : std::string();
  messagesSeen_ = boxes.size();

  switch (phase_) {
    case Phase::kLogin:
      if (status == status::kConnectionFailure || status == status::kDisconnected || newBox) {
        problem_ = newBox ? box : status;
        return End(Result::kLoginRefused);
      }
      // A channel count marks a finished login. Groups are rounded up, so 6 channels give two
      // groups and group index 2 is refused.
      if (state.channelCount.load() != 0) {
        if (group_ >= state.channelCount.load() / 4 + (state.channelCount.load() % 4 ? 1 : 0)) {
          problem_ = "the recorder has no channel group " + std::to_string(group_ + 1);
          return End(Result::kNoRecording);
        }
        // Set unpaced before live stops, so that playback later decodes as fast as it can.
        session.decoder().SetPaced(false);
        session.Send(BuildEmptyRequest(REQ_LIVE_STOP));
        phase_ = Phase::kStoppingLive;
        phaseStarted_ = now;
      } else if (now - started_ > kLoginLimit) {
        problem_ = "no answer to the login within " + std::to_string(kLoginLimit.count()) + " s";
        return End(Result::kLoginRefused);
      }
      return;
    case Phase::kStoppingLive: {
      if (now - phaseStarted_ < kLiveStopPause) return;
      state.streamMode = kStreamSearch;
      state.playbackRunning = false;
      state.channelGroup = static_cast<uint32_t>(group_);
      state.searchPositionReady = false;
      // The span's start is given in shown time; the search asks in recorder time.
      const DateTimeRecord recorder = session.clock().ToRecorderTime(from_);
      state.searchPositionDate = PackDate(recorder.year, recorder.month, recorder.day);
      state.searchPositionTime = PackTime(recorder.hour, recorder.minute, recorder.second);
      session.Send(BuildSearchTimeRequest(state.searchPositionDate.load(), state.searchPositionTime.load()));
      phase_ = Phase::kSearching;
      phaseStarted_ = now;
      return;
    }
    case Phase::kSearching:
      if (newBox) {
        problem_ = box;
        return End(Result::kNoRecording);
      }
      if (status == status::kDisconnected) {
        problem_ = "the link was lost";
        return End(Result::kLinkLost);
      }
      // The exporter is armed before the play request goes out, and the readiness flag is cleared
      // again as the search phase ends.
      if (state.searchPositionReady.load()) {
        exporter_.Arm();
        state.playbackRunning = true;
        state.searchPositionReady = false;
        session.Send(BuildPlayStartRequest(session.dispatcher().LastSearchResult(), group_));
        phase_ = Phase::kPlaying;
        phaseStarted_ = lastProgress_ = now;
      } else if (now - phaseStarted_ > kLoginLimit) {
        problem_ = "no answer to the search";
        return End(Result::kLinkLost);
      }
      return;
    case Phase::kPlaying: {
      const ClipExporter::Progress p = exporter_.progress();
      if (p.failed) {
        problem_ = exporter_.Error();
        return End(Result::kWriteFailed);
      }
      if (p.pastEnd) return End(Result::kDone);
      if (newBox) {
        // The recorder's end of data ends the export where the recording ends, once the
        // records already received are decoded.
        if (box == ErrorCodeText(kErrEndOfData)) {
          phase_ = Phase::kDraining;
          phaseStarted_ = now;
          lastRecords_ = session.decoder().Totals().records;
          return;
        }
        problem_ = box;
        // Any other message from the recorder counts as a lost link once pictures have come, so
        // what came can be kept; with no pictures it counts as no recording.
        return End(p.pictures ? Result::kLinkLost : Result::kNoRecording);
      }
      if (status == status::kDisconnected || status == status::kConnectionFailure ||
          status == status::kSearchStreamError) {
        problem_ = status == status::kSearchStreamError ? "the recorder refused to play the span" : "the link was lost";
        return End(status == status::kSearchStreamError ? Result::kNoRecording : Result::kLinkLost);
      }
      // Any new picture restarts the 15 s stall clock.
      if (p.pictures != lastPictures_) {
        lastPictures_ = p.pictures;
        lastProgress_ = now;
      } else if (now - lastProgress_ > kStallLimit) {
        problem_ = "no picture came for " + std::to_string(kStallLimit.count()) + " s";
        return End(Result::kLinkLost);
      }
      return;
    }
    case Phase::kDraining: {
      const uint64_t records = session.decoder().Totals().records;
      // Nothing has been decoded since the last look and nothing is queued; with the timer at 10
      // ms, the two looks are about 10 ms apart.
      const bool still = records == lastRecords_ && session.records().IsEmpty();
      lastRecords_ = records;
      // Two looks in a row with nothing taken and nothing queued: the last record is decoded.
      if (still || now - phaseStarted_ > kDrainLimit) return End(Result::kDone);
      return;
    }
    case Phase::kEnded:
      return;
  }
}

}  // namespace orvix
