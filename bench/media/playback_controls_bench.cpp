// How the operator's playback controls keep their promises, against the recorder simulator's
// camera scene (NTSC 704x480, groups of 30 pictures) in this process, through the session
// the viewer uses: every picture presented is noted with its arrival on the display, its
// 90 kHz stamp and the simulator's marker (the recorded second and the frame number).
//
//   - faster speeds (2x..16x): the shown stream time against the wall clock, as a share of the
//     speed asked, and the share of the span's pictures that were shown;
//   - slower speeds (1/2x..1/8x): the same, and how evenly the pictures are spaced (p99 of the
//     error of each interval against the stamps' own divided by the speed);
//   - single-picture steps: from the call to the picture on the display, forward, back inside
//     a group, and back across a group's start (which asks the recorder for the group before);
//   - jumps of a minute: from the call to the first picture of the landing, and how far the
//     landing is from the moment asked;
//   - going to moments across the recording (a click on the timeline): to the first picture;
//   - reverse play at 1x: the shown time against the wall clock;
//   - the kept pictures of one group at 704x480 and 1920x1080: the bytes held, and a copy's
//     time beside a bare decode of that size.
//
//   orvix_playback_bench [--seconds S] [--reverse-seconds S] [--repeats N]
//
// Besides the table, one "FIGURE name value unit peer-name peer-value" line per figure for
// scripts/bench.sh. The peers are the speed asked (rates), or the goal itself (latencies),
// beside a bare decode of one picture measured in the same run.

#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "bench/render/h264_decode_timer.h"
#include "bench/support/sample_stats.h"
#include "media/frame_presenter.h"
#include "media/kept_pictures.h"
#include "tests/support/frame_marker.h"
#include "tests/support/presented_log.h"
#include "tests/tools/support/running_recorder.h"
#include "tools/headless/event_pump.h"
#include "tools/headless/headless_client.h"
#include "wire/calendar.h"
#include "wire/packed_date_time.h"

namespace {

using namespace orvix;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Shown {
  Clock::time_point at;
  uint32_t stamp = 0;
  uint32_t seconds = 0;
  uint32_t frame = 0;
};

// Notes every picture presented; the marker is read from the frame as it goes to the display.
class NotingPresenter : public FramePresenter {
 public:
  void Present(const ComposedFrame& frame, const DateTimeRecord& shown) override {
    PresentStamped(frame, shown, 0);
  }
  void PresentStamped(const ComposedFrame& frame, const DateTimeRecord&, uint32_t stamp) override {
    const auto marker = test::UpperLeftMarker(frame);
    log_.Add({Clock::now(), stamp, marker ? marker->seconds : 0, marker ? marker->frame : 0});
  }
  std::vector<Shown> Since(size_t from) const { return log_.Since(from); }
  size_t Size() const { return log_.Size(); }

 private:
  test::PresentedLog<Shown> log_;
};

void Figure(const char* name, double value, const char* unit, const char* peer, double peerValue) {
  std::printf("FIGURE %s %.4f %s %s %.4f\n", name, value, unit, peer, peerValue);
}

class Bench {
 public:
  Bench(uint16_t port, NotingPresenter& presenter) : presenter_(presenter), client_(Arguments(port), Options()) {
    client_.printStatus = false;
  }

  bool Start() {
    client_.Connect();
    if (!PumpUntil([&] { return control().state() == ControlState::kLive; }, std::chrono::seconds(10))) return false;
    control().EnterSearch();
    if (!StateBecomes(ControlState::kSearchMode)) return false;
    const RecordRange range = client_.session().dispatcher().LastRecordRange();
    DateTimeRecord first{};
    UnpackDateTime(range.firstDate, range.firstTime, first);
    first_ = static_cast<uint32_t>(SecondsFromRecord(first));
    return true;
  }
  void Stop() {
    control().Disconnect();
    PumpUntil([&] { return !control().HasWorkers() && !control().IsResetting(); });
  }

  // Plays from a moment of its own for each run, so no run sees another's pictures.
  bool PlayFromNextMoment() {
    next_ += 300;
    PackedMoment m;
    PackDateTime(RecordFromSeconds(first_ + next_), m.date, m.time);
    control().ForwardRealTime();
    control().PlayFrom(m.date, m.time, 0);
    if (!StateBecomes(ControlState::kPlaying)) return false;
    const size_t from = presenter_.Size();
    return PumpUntil([&] { return presenter_.Size() >= from + 15; }, std::chrono::seconds(10));
  }

  // Plays at `eighths` for `seconds` after a second to settle; the pictures shown meanwhile,
  // and the records waiting in the queue on average: near none while the shown time is short
  // of the speed says the recorder did not send faster, not that the viewer fell behind.
  std::vector<Shown> PlayAt(uint32_t eighths, double seconds, double& queuedMean) {
    queuedMean = 0;
    if (!PlayFromNextMoment()) return {};
    control().SetSpeed(eighths);
    Wait(1000);
    const size_t from = presenter_.Size();
    double queued = 0;
    int samples = 0;
    PumpUntil(
        [&] {
          queued += client_.session().records().Count();
          ++samples;
          return false;
        },
        milliseconds(static_cast<int64_t>(seconds * 1000)), milliseconds(2));
    queuedMean = samples > 0 ? queued / samples : 0;
    return presenter_.Since(from);
  }

  // Calls `command` and waits for the next picture; the milliseconds in between, or -1.
  double ToNextPicture(const std::function<void()>& command) {
    const size_t from = presenter_.Size();
    const Clock::time_point start = Clock::now();
    command();
    if (!PumpUntil([&] { return presenter_.Size() > from; }, std::chrono::seconds(10), std::chrono::microseconds(200))) {
      return -1;
    }
    const double ms = Ms(presenter_.Since(from).front().at - start);
    Wait(20);  // a picture shown after it (a landing that goes on) is not the next step's
    return ms;
  }

  // Calls `command`, a search that plays, and waits for the first picture of what it found
  // (the pictures of before are still shown while it searches); the milliseconds in between
  // and that picture's second, or -1.
  std::pair<double, uint32_t> ToLanding(const std::function<void()>& command) {
    const Clock::time_point start = Clock::now();
    command();
    if (!PumpUntil([&] { return control().state() == ControlState::kPlaying && !control().IsBusy(); },
                   std::chrono::seconds(10), std::chrono::microseconds(200))) {
      return {-1, 0};
    }
    const size_t from = presenter_.Size();
    if (!PumpUntil([&] { return presenter_.Size() > from; }, std::chrono::seconds(10), std::chrono::microseconds(200))) {
      return {-1, 0};
    }
    const Shown first = presenter_.Since(from).front();
    return {Ms(first.at - start), first.seconds};
  }

  RecorderControl& control() { return client_.control(); }
  PackedMoment MomentFromFirst(uint32_t seconds) const {
    PackedMoment m;
    PackDateTime(RecordFromSeconds(first_ + seconds), m.date, m.time);
    return m;
  }
  const Dispatcher& dispatcher() { return client_.session().dispatcher(); }
  uint32_t LastShownSeconds() const {
    const auto all = presenter_.Since(presenter_.Size() - 1);
    return all.empty() ? 0 : all.back().seconds;
  }
  // The window thread's events meanwhile, looked at every 2 ms: the decode thread's pacing is
  // what is measured, not a busy poll beside it.
  static void Wait(double ms) {
    PumpUntil([] { return false; }, milliseconds(static_cast<int64_t>(ms)), milliseconds(2));
  }

 private:
  static ClientArguments Arguments(uint16_t port) {
    ClientArguments a;
    a.host = "127.0.0.1";
    a.port = std::to_string(port);
    a.user = "admin";
    a.password = "1234";
    return a;
  }
  Session::Options Options() {
    Session::Options o;
    o.presenter = &presenter_;
    return o;
  }
  bool StateBecomes(ControlState state) {
    return PumpUntil([&] { return control().state() == state && !control().IsBusy(); }, std::chrono::seconds(10));
  }

  NotingPresenter& presenter_;
  HeadlessClient client_;
  uint32_t first_ = 0;
  uint32_t next_ = 600;
};

// Shown stream time (by the stamps, continuous within one play) per wall second, and the share
// of the span's pictures shown.
struct Rate {
  double ofSpeed = 0;      // shown stream seconds per wall second, divided by the speed
  double shownShare = 0;   // pictures shown / pictures in the span
  double spacingP99 = 0;   // ms: |wall interval - stamp interval / speed|
};

Rate RateOf(const std::vector<Shown>& shown, double speed) {
  Rate r;
  if (shown.size() < 2) return r;
  const double streamSeconds = static_cast<double>(shown.back().stamp - shown.front().stamp) / 90000.0;
  const double wallSeconds = Ms(shown.back().at - shown.front().at) / 1000.0;
  r.ofSpeed = wallSeconds > 0 ? streamSeconds / wallSeconds / speed : 0;
  const double inSpan = static_cast<double>(shown.back().stamp - shown.front().stamp) / 3003.0 + 1;
  r.shownShare = static_cast<double>(shown.size()) / inSpan;
  std::vector<double> errors;
  for (size_t i = 1; i < shown.size(); ++i) {
    const double expected = static_cast<double>(shown[i].stamp - shown[i - 1].stamp) / 90.0 / speed;
    errors.push_back(std::abs(Ms(shown[i].at - shown[i - 1].at) - expected));
  }
  r.spacingP99 = bench::Quantile(errors, 0.99);
  return r;
}

// Recorded seconds gone back per wall second, between the first and the last change of the
// shown second.
double ReverseRate(const std::vector<Shown>& shown) {
  std::vector<size_t> changes;
  for (size_t i = 1; i < shown.size(); ++i) {
    if (shown[i].seconds != shown[i - 1].seconds) changes.push_back(i);
  }
  if (changes.size() < 2) return 0;
  const Shown& first = shown[changes.front()];
  const Shown& last = shown[changes.back()];
  const double wallSeconds = Ms(last.at - first.at) / 1000.0;
  return wallSeconds > 0 ? (static_cast<double>(first.seconds) - last.seconds) / wallSeconds : 0;
}

// The kept pictures of one group of 30 at a size: the bytes their storage holds, and the
// milliseconds a picture's copy takes once the storage is there.
struct KeptCost {
  size_t bytes = 0;
  double copyMs = 0;
};

KeptCost KeptGroupCost(uint32_t width, uint32_t height) {
  const size_t luma = size_t{width} * height, chroma = size_t{(width + 1) / 2} * ((height + 1) / 2);
  std::vector<uint8_t> planes(luma + 2 * chroma, 0x80);
  DecodedPicture picture;
  picture.width = width;
  picture.height = height;
  picture.luma = planes.data();
  picture.cb = planes.data() + luma;
  picture.cr = planes.data() + luma + chroma;
  picture.lumaStride = static_cast<int>(width);
  picture.chromaStride = static_cast<int>((width + 1) / 2);
  KeptPictures kept;
  constexpr int kGroup = 30, kGroups = 10;
  for (int i = 0; i < kGroup; ++i) kept.Keep(picture, {}, 0);  // the storage is made once
  const Clock::time_point start = Clock::now();
  for (int g = 0; g < kGroups; ++g) {
    kept.Restart();
    for (int i = 0; i < kGroup; ++i) kept.Keep(picture, {}, 0);
  }
  return {kept.BytesHeld(), Ms(Clock::now() - start) / (kGroup * kGroups)};
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 20, reverseSeconds = 30;
  int repeats = 20;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--reverse-seconds")) reverseSeconds = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--repeats")) repeats = std::atoi(argv[i + 1]);
  }
  av_log_set_level(AV_LOG_QUIET);
  QCoreApplication app(argc, argv);
  const double decodeMs = bench::H264DecodeMilliseconds(704, 480);

  recorder::RecorderOptions o = test::TestOptions();
  o.scene = recorder::Scene::kCamera;
  o.gopFrames = 30;
  o.recordingDays = 1;
  recorder::InProcessRecorder recorderServer(o);
  NotingPresenter presenter;
  Bench bench(recorderServer.port(), presenter);
  if (!recorderServer.listening() || !bench.Start()) {
    std::fprintf(stderr, "playback bench: no link to the simulator\n");
    return 1;
  }
  std::printf("playback controls: camera scene NTSC 704x480, groups of 30; bare decode %.2f ms a picture\n", decodeMs);
  std::printf("%-10s %12s %12s %14s %14s\n", "speed", "x of speed", "shown share", "spacing p99 ms", "queued, mean");

  struct SpeedRun {
    uint32_t eighths;
    const char* name;
  } speeds[] = {{1, "1_8x"}, {2, "1_4x"}, {4, "1_2x"}, {16, "2x"}, {32, "4x"}, {64, "8x"}, {128, "16x"}};
  for (const SpeedRun& s : speeds) {
    // The slowest speeds show few pictures a second: they run longer for as many intervals.
    const double runSeconds = s.eighths < 8 ? seconds * 8.0 / s.eighths / 4.0 : seconds;
    double queued = 0;
    const Rate r = RateOf(bench.PlayAt(s.eighths, runSeconds, queued), s.eighths / 8.0);
    std::printf("%-10s %12.4f %12.3f %14.2f %14.1f\n", s.name, r.ofSpeed, r.shownShare, r.spacingP99, queued);
    const std::string name(s.name);
    Figure(("speed_" + name + "_of_speed").c_str(), r.ofSpeed, "x", "asked", 1.0);
    Figure(("speed_" + name + "_shown_share").c_str(), r.shownShare, "share", "span", 1.0);
    if (s.eighths < 8) Figure(("speed_" + name + "_spacing_p99").c_str(), r.spacingP99, "ms", "goal", 2.0);
    Figure(("speed_" + name + "_queued_mean").c_str(), queued, "records", "none", 0.0);
  }

  // Steps: paused somewhere in a group, then forward and back one picture at a time. A step
  // back whose search answer changed went across a group's start.
  if (!bench.PlayFromNextMoment()) return 1;
  std::vector<double> forward, backInside, backAcross, jumps, landingOff;
  bench.control().Pause();
  for (int i = 0; i < repeats * 2; ++i) forward.push_back(bench.ToNextPicture([&] { bench.control().Step(1); }));
  // Back one picture at a time through whole groups: each group gives one step across its
  // start, the others stay inside it.
  for (int i = 0; i < repeats * 40 && backAcross.size() < static_cast<size_t>(repeats); ++i) {
    const uint32_t searches = bench.dispatcher().LastSearchResult().echoB;
    const double ms = bench.ToNextPicture([&] { bench.control().Step(-1); });
    (bench.dispatcher().LastSearchResult().echoB != searches ? backAcross : backInside).push_back(ms);
  }

  // Jumps of a minute back and forward while playing.
  bench.control().Play();
  for (int i = 0; i < repeats; ++i) {
    const uint32_t from = bench.LastShownSeconds();
    const int by = i % 2 == 0 ? -60 : 60;
    PackedMoment m;
    PackDateTime(RecordFromSeconds(from), m.date, m.time);
    const auto [ms, landed] = bench.ToLanding([&] { bench.control().JumpFrom(m, by); });
    if (ms < 0) continue;
    jumps.push_back(ms);
    landingOff.push_back(std::abs(static_cast<double>(landed) - (static_cast<double>(from) + by)));
    Bench::Wait(300);
  }

  // Going to moments across the recording, as a click on the timeline does, while playing.
  std::vector<double> goTos;
  for (int i = 0; i < repeats; ++i) {
    const PackedMoment to = bench.MomentFromFirst(static_cast<uint32_t>(1800 + (i * 7919) % 80000));
    const auto [ms, landed] = bench.ToLanding([&] { bench.control().GoTo(to); });
    if (ms >= 0) goTos.push_back(ms);
    Bench::Wait(300);
  }

  // Reverse play at real time, timed from the first picture of a recorded second to the first
  // of another one, so the measure's own step is one picture rather than one second.
  bench.control().PlayReverse();
  Bench::Wait(1000);
  const size_t reverseFrom = presenter.Size();
  Bench::Wait(reverseSeconds * 1000);
  const double reverseRate = ReverseRate(presenter.Since(reverseFrom));
  bench.Stop();

  const double p95Forward = bench::Quantile(forward, 0.95), p95Inside = bench::Quantile(backInside, 0.95),
               p95Across = bench::Quantile(backAcross, 0.95), p95Jump = bench::Quantile(jumps, 0.95);
  std::printf("step forward p95 %.1f ms (%zu), back inside a group p95 %.1f ms (%zu), back across a group's start "
              "p95 %.1f ms (%zu)\n",
              p95Forward, forward.size(), p95Inside, backInside.size(), p95Across, backAcross.size());
  std::printf("jump of a minute to its first picture p95 %.1f ms, landing off by at most %.0f s (%zu)\n", p95Jump,
              bench::Quantile(landingOff, 1.0), jumps.size());
  std::printf("reverse 1x: %.3f s back per wall second over %.0f s\n", reverseRate, reverseSeconds);
  std::printf("going to a moment (a timeline click) to its first picture p95 %.1f ms (%zu)\n",
              bench::Quantile(goTos, 0.95), goTos.size());
  Figure("step_forward_p95", p95Forward, "ms", "goal", 50);
  Figure("step_back_inside_p95", p95Inside, "ms", "goal", 50);
  Figure("step_back_across_p95", p95Across, "ms", "goal", 400);
  Figure("jump_first_picture_p95", p95Jump, "ms", "goal", 500);
  Figure("jump_landing_off_max", bench::Quantile(landingOff, 1.0), "s", "goal", 1);
  Figure("reverse_1x_of_speed", reverseRate, "x", "asked", 1.0);
  Figure("goto_first_picture_p95", bench::Quantile(goTos, 0.95), "ms", "goal", 500);
  Figure("bare_decode_704x480", decodeMs, "ms", "picture", 1.0);

  // The kept pictures: their bound, and their copy beside a bare decode of the same size.
  for (const auto& [w, h, name] : {std::tuple{704u, 480u, "704x480"}, std::tuple{1920u, 1080u, "1920x1080"}}) {
    const KeptCost cost = KeptGroupCost(w, h);
    const double decode = w == 704 ? decodeMs : bench::H264DecodeMilliseconds(static_cast<int>(w), static_cast<int>(h));
    std::printf("kept pictures %s: a group of 30 holds %zu bytes (bound %zu); a copy takes %.3f ms, a bare decode "
                "%.2f ms\n",
                name, cost.bytes, KeptPictures::kMaxBytes, cost.copyMs, decode);
    Figure((std::string("kept_group_bytes_") + name).c_str(), static_cast<double>(cost.bytes), "bytes", "bound",
           static_cast<double>(KeptPictures::kMaxBytes));
    Figure((std::string("kept_copy_ms_") + name).c_str(), cost.copyMs, "ms", "decode", decode);
  }
  return 0;
}
