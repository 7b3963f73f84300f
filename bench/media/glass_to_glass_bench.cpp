// Glass-to-glass delay of live video: from the moment the simulator hands a picture's video
// record to its socket to the moment the viewer's display window paints that picture, with the
// recorder's clock exact and running 1000 ppm fast and slow, on the still and the camera scene.
//
// The recorder is the simulator's server on a thread of this program (InProcessRecorder); it
// tells this program, through a hook that changes no byte of the stream, each live video
// record's 90 kHz time stamp and the steady clock's time just before the record is written to
// the socket. The viewer is its own Session (socket, receive thread, dispatcher, record queue,
// decode thread with its pacing) drawing into a DisplayManager whose window is shown on the
// offscreen platform; the presenter notes the time stamp of the picture it has just drawn, and
// a filter on the display window runs the window's paint of it and takes the time after it.
// Pictures drawn over by the next one before the window painted (none expected) are counted.
//
// Printed per run: delay p50 / p99 / max, the same p50 in the first and the last minute (or
// fifth, in shorter runs), the record queue's depth (sampled every 100 ms: max, and its mean in
// the first and the last minute), and the pacing: |interval between pictures - the recorder's
// frame period on this machine's clock| p99, beside the same for the simulator's sends (the pace
// the viewer was given). Beside them, from the same run: a bare libavcodec
// decode of the same scene, and the goal "one frame interval plus one bare decode".

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "bench/support/captured_stream.h"
#include "bench/support/sample_stats.h"
#include "media/display_presenter.h"
#include "media/frame_presenter.h"
#include "render/display_manager.h"
#include "tools/headless/event_pump.h"
#include "tools/headless/headless_client.h"
#include "tools/recorder/in_process_recorder.h"

namespace {

using namespace orvix;
using namespace orvix::bench;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// When each live picture's record left the recorder, by its time stamp. Written on the
// recorder's thread, read on the window thread.
class SendTimes {
 public:
  void Sent(uint32_t timeStamp, Clock::time_point at) {
    std::lock_guard lock(mutex_);
    sent_[timeStamp] = at;
    // Pictures never painted (there should be none) are forgotten after a few seconds.
    while (sent_.size() > 300) sent_.erase(sent_.begin());
  }
  bool Take(uint32_t timeStamp, Clock::time_point& at) {
    std::lock_guard lock(mutex_);
    const auto it = sent_.find(timeStamp);
    if (it == sent_.end()) return false;
    at = it->second;
    sent_.erase(sent_.begin(), std::next(it));
    return true;
  }

 private:
  std::mutex mutex_;
  std::map<uint32_t, Clock::time_point> sent_;  // time stamps rise within a run
};

// Draws each picture as the viewer does, then notes its time stamp for the window's next paint
// and the moment it was drawn, for the pacing.
//
// The drawing and its note are one step to the window's paint: the drawing asks for the paint
// before the presenter has noted the picture, and the window thread often paints at once. Such
// a paint, left free to run between the two, showed the new picture but took the time stamp of
// the one before, so every such picture counted one frame interval late (a third of the camera
// scene's pictures, its p50 then 36 ms).
class NotingPresenter : public FramePresenter {
 public:
  explicit NotingPresenter(DisplayManager& display) : display_(display) {}
  void Present(const ComposedFrame& frame, const DateTimeRecord& shown) override { PresentStamped(frame, shown, 0); }
  void PresentStamped(const ComposedFrame& frame, const DateTimeRecord& shown, uint32_t timeStamp) override {
    std::lock_guard step(drawingOrPaint_);
    display_.Present(frame, shown);
    const Clock::time_point now = Clock::now();
    {
      std::lock_guard lock(mutex_);
      presented_.push_back(now);
    }
    if (drawn_) ++overdrawn_;
    drawn_ = true;
    drawnStamp_ = timeStamp;
    drawnAt_ = now;
  }
  uint8_t* FrameBlock(size_t bytes) override { return display_.FrameBlock(bytes); }
  // On the window thread: runs the window's paint; true with the time stamp of the picture
  // drawn since the last paint, when it was drawn and when the paint ended.
  bool PaintAndTakeDrawn(QObject* window, QEvent* paint, uint32_t& timeStamp, Clock::time_point& drawnAt,
                         Clock::time_point& paintedAt) {
    std::lock_guard step(drawingOrPaint_);
    window->event(paint);
    paintedAt = Clock::now();
    const bool drawn = drawn_;
    drawn_ = false;
    timeStamp = drawnStamp_;
    drawnAt = drawnAt_;
    return drawn;
  }
  std::vector<Clock::time_point> Presented() {
    std::lock_guard lock(mutex_);
    return presented_;
  }
  uint64_t Overdrawn() {
    std::lock_guard step(drawingOrPaint_);
    return overdrawn_;
  }

 private:
  DisplayPresenter display_;
  std::mutex drawingOrPaint_;  // guards the four below
  bool drawn_ = false;         // a picture was drawn since the last paint
  uint32_t drawnStamp_ = 0;
  Clock::time_point drawnAt_{};
  uint64_t overdrawn_ = 0;
  std::mutex mutex_;
  std::vector<Clock::time_point> presented_;
};

// Runs the display window's paint itself and takes the time after it, so the delay ends when
// the picture is in the window.
class PaintWatch : public QObject {
 public:
  PaintWatch(NotingPresenter& presenter, SendTimes& sent) : presenter_(presenter), sent_(sent) {}
  struct Sample {
    Clock::time_point paintedAt;
    double delayMs;
    double drawnMs;  // from the send to the drawing into the display's frame
    uint32_t timeStamp;
  };
  std::vector<Sample> samples;  // window thread only
  uint64_t unmatched = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    uint32_t stamp = 0;
    Clock::time_point drawnAt, painted;
    if (presenter_.PaintAndTakeDrawn(watched, event, stamp, drawnAt, painted)) {
      Clock::time_point sentAt;
      if (sent_.Take(stamp, sentAt)) {
        samples.push_back({painted, Ms(painted - sentAt), Ms(drawnAt - sentAt), stamp});
      } else {
        ++unmatched;
      }
    }
    return true;
  }

 private:
  NotingPresenter& presenter_;
  SendTimes& sent_;
};

struct RunFigures {
  bool ran = false;
  size_t pictures = 0;
  double p50 = 0, p99 = 0, max = 0;
  double drawnP99 = 0;  // the part up to the drawing into the display's frame
  double firstP50 = 0, lastP50 = 0;
  int queueMax = 0;
  double queueFirst = 0, queueLast = 0;
  double pacingP99 = 0;
  double sendPacingP99 = 0;  // the same for the simulator's sends: the pace the viewer was given
  uint64_t overdrawn = 0, unmatched = 0;
};

const char* SceneName(recorder::Scene s) { return s == recorder::Scene::kCamera ? "camera" : "still"; }

// Every sample of a run, one line each, for a closer look at where a delay comes from.
void WriteSamples(std::FILE* out, recorder::Scene scene, double driftPpm, Clock::time_point start,
                  const std::vector<PaintWatch::Sample>& samples) {
  for (const auto& s : samples) {
    std::fprintf(out, "%s %+.0f %u %.3f %.3f %.3f\n", SceneName(scene), driftPpm, s.timeStamp, Ms(s.paintedAt - start),
                 s.drawnMs, s.delayMs);
  }
}

RunFigures Run(recorder::Scene scene, bool pal, double driftPpm, double minutes, std::FILE* samplesOut) {
  RunFigures f;
  SendTimes sent;
  recorder::RecorderOptions o;
  o.port = 0;
  o.quiet = true;
  o.scene = scene;
  o.pal = pal;
  o.clockDriftPpm = driftPpm;
  o.onLiveVideoSent = [&sent](uint32_t stamp, Clock::time_point at) { sent.Sent(stamp, at); };
  recorder::InProcessRecorder recorderServer(o);
  if (!recorderServer.listening()) {
    std::fprintf(stderr, "the simulator could not listen on a loopback port\n");
    return f;
  }

  // The viewer's video area as the form has it: 640 x 480, four cameras, titles and stamp on.
  QWidget form;
  form.resize(640, 480);
  DisplayManager display;
  if (!display.Create(&form, {0, 0, 640, 480})) {
    std::fprintf(stderr, "the display could not be created\n");
    return f;
  }
  display.SetShowTitle(true);
  const uint8_t allFour[4] = {0, 1, 2, 3};
  display.SetLayout(2, allFour);
  form.show();
  display.Window()->show();
  NotingPresenter presenter(display);
  PaintWatch watch(presenter, sent);
  display.Window()->installEventFilter(&watch);

  ClientArguments args;
  args.host = "127.0.0.1";
  args.port = std::to_string(recorderServer.port());
  args.user = "admin";
  args.password = "1234";
  Session::Options options;
  options.presenter = &presenter;
  HeadlessClient client(args, options);
  client.printStatus = false;
  Session& session = client.session();

  struct Depth {
    Clock::time_point at;
    int records;
  };
  std::vector<Depth> depths;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout,
                   [&] { depths.push_back({Clock::now(), static_cast<int>(session.records().Count())}); });
  sampler.start(100);

  const Clock::time_point start = Clock::now();
  client.Connect();
  // The window thread's own event loop, as in the viewer: a paint runs as soon as it is asked.
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(minutes * 60'000.0), &loop, &QEventLoop::quit);
  loop.exec();
  sampler.stop();
  client.control().Disconnect();
  PumpUntil([&] { return !client.control().HasWorkers() && !client.control().IsResetting(); });
  display.Window()->removeEventFilter(&watch);
  if (samplesOut) WriteSamples(samplesOut, scene, driftPpm, start, watch.samples);

  // The first 3 s hold the login and the first group; the figures are the steady run after it.
  const Clock::time_point from = start + std::chrono::seconds(3);
  const Clock::time_point end = start + std::chrono::milliseconds(static_cast<int64_t>(minutes * 60'000.0));
  const Clock::duration window = std::min<Clock::duration>(std::chrono::minutes(1), (end - from) / 5);
  std::vector<double> all, drawn, first, last;
  for (const auto& s : watch.samples) {
    if (s.paintedAt < from) continue;
    all.push_back(s.delayMs);
    drawn.push_back(s.drawnMs);
    if (s.paintedAt < from + window) first.push_back(s.delayMs);
    if (s.paintedAt >= end - window) last.push_back(s.delayMs);
  }
  std::vector<double> queueFirst, queueLast;
  for (const auto& d : depths) {
    if (d.at < from) continue;
    f.queueMax = std::max(f.queueMax, d.records);
    if (d.at < from + window) queueFirst.push_back(d.records);
    if (d.at >= end - window) queueLast.push_back(d.records);
  }
  // The recorder sends a frame every frame period of its own clock.
  const double periodMs = o.frameTicks() / 90.0 / (1.0 + driftPpm * 1e-6);
  std::vector<double> pacing;
  const std::vector<Clock::time_point> presented = presenter.Presented();
  for (size_t i = 1; i < presented.size(); ++i) {
    if (presented[i - 1] < from) continue;
    pacing.push_back(std::fabs(Ms(presented[i] - presented[i - 1]) - periodMs));
  }
  f.pictures = all.size();
  f.ran = !all.empty();
  f.p50 = Quantile(all, 0.5);
  f.p99 = Quantile(all, 0.99);
  f.max = Quantile(all, 1.0);
  f.drawnP99 = Quantile(drawn, 0.99);
  f.firstP50 = Quantile(first, 0.5);
  f.lastP50 = Quantile(last, 0.5);
  f.queueFirst = Mean(queueFirst);
  f.queueLast = Mean(queueLast);
  f.pacingP99 = Quantile(pacing, 0.99);
  // The sends of the pictures painted one after another, by their time stamps' distance.
  std::vector<double> sendPacing;
  const double ticksPerMs = 90.0 * (1.0 + driftPpm * 1e-6);
  for (size_t i = 1; i < watch.samples.size(); ++i) {
    const auto& a = watch.samples[i - 1];
    const auto& b = watch.samples[i];
    if (a.paintedAt < from) continue;
    const double sentA = Ms(a.paintedAt - start) - a.delayMs, sentB = Ms(b.paintedAt - start) - b.delayMs;
    sendPacing.push_back(std::fabs(sentB - sentA - static_cast<double>(b.timeStamp - a.timeStamp) / ticksPerMs));
  }
  f.sendPacingP99 = Quantile(sendPacing, 0.99);
  f.overdrawn = presenter.Overdrawn();
  f.unmatched = watch.unmatched;
  return f;
}

void PrintUsage() {
  std::printf(
      "usage: orvix_glass_to_glass_bench [--minutes M] [--scenes still,camera] [--drifts 0,1000,-1000]\n"
      "                                  [--pal] [--samples FILE]\n"
      "  --minutes M   length of each run, minutes (default 10)\n"
      "  --scenes S    the simulator's scenes, comma-separated (default still,camera)\n"
      "  --drifts D    the recorder clock's drifts in ppm, comma-separated (default 0,1000,-1000)\n"
      "  --pal         PAL 704x576 at 25 pictures a second (default NTSC 704x480)\n"
      "  --samples F   also write every picture's figures to F: scene, drift, time stamp, ms since the\n"
      "                run's start at the paint, ms from the send to the drawing and to the paint\n");
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t comma = text.find(',', at);
    parts.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return parts;
}

}  // namespace

int main(int argc, char** argv) {
  double minutes = 10;
  std::vector<recorder::Scene> scenes = {recorder::Scene::kStill, recorder::Scene::kCamera};
  std::vector<double> drifts = {0, 1000, -1000};
  std::string samplesPath;
  bool pal = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--minutes" && i + 1 < argc) {
      minutes = std::atof(argv[++i]);
    } else if (a == "--scenes" && i + 1 < argc) {
      scenes.clear();
      for (const std::string& s : Split(argv[++i])) {
        if (s == "still") scenes.push_back(recorder::Scene::kStill);
        else if (s == "camera") scenes.push_back(recorder::Scene::kCamera);
        else return PrintUsage(), 2;
      }
    } else if (a == "--pal") {
      pal = true;
    } else if (a == "--samples" && i + 1 < argc) {
      samplesPath = argv[++i];
    } else if (a == "--drifts" && i + 1 < argc) {
      drifts.clear();
      for (const std::string& d : Split(argv[++i])) drifts.push_back(std::atof(d.c_str()));
    } else {
      PrintUsage();
      return a == "--help" ? 0 : 2;
    }
  }
  if (minutes <= 0.1 || scenes.empty() || drifts.empty()) return PrintUsage(), 2;
  std::FILE* samplesOut = nullptr;
  if (!samplesPath.empty() && !(samplesOut = std::fopen(samplesPath.c_str(), "w"))) {
    std::fprintf(stderr, "%s cannot be written\n", samplesPath.c_str());
    return 1;
  }
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  av_log_set_level(AV_LOG_ERROR);

  recorder::RecorderOptions standard;
  standard.pal = pal;
  const double frameMs = standard.frameTicks() / 90.0;
  std::printf("Glass-to-glass delay, live %s, four cameras: from the simulator's send of a picture's\n"
              "record to the display window's paint of it; %.1f min per run, figures after the first 3 s.\n"
              "drawn99 = p99 of the part up to the drawing into the display's frame, before the window's paint.\n"
              "pace p99 = |interval between pictures drawn - the frame period| p99; send p99 the same for the\n"
              "simulator's sends of those pictures, the pace the viewer was given.\n"
              "Queue = records waiting in the record queue (sampled every 100 ms); first / last = the first and\n"
              "the last %s of the run.\n\n",
              pal ? "PAL 704x576" : "NTSC 704x480", minutes, minutes >= 5.15 ? "minute" : "fifth");
  std::printf("%-7s %6s %9s %8s %8s %8s %8s %8s %8s  %6s %7s %7s  %8s %8s  %9s %9s\n", "scene", "drift", "pictures", "p50",
              "p99", "drawn99", "max", "p50 1st", "p50 last", "queue", "q 1st", "q last", "pace p99", "send p99", "bare dec", "goal p99");
  struct Row {
    std::string scene;
    double drift;
    RunFigures f;
    double bare;
  };
  std::vector<Row> rows;
  for (const recorder::Scene scene : scenes) {
    recorder::RecorderOptions o = standard;
    o.scene = scene;
    Capture capture;
    double bare = -1;
    if (CaptureLive(o, 120, capture)) {
      const Units units = CollectUnits(capture);
      int pictures = 0;
      bare = 1e9;
      for (int pass = 0; pass < 3; ++pass) bare = std::min(bare, BareDecodeMs(units, pictures));
    }
    for (const double drift : drifts) {
      const RunFigures f = Run(scene, pal, drift, minutes, samplesOut);
      rows.push_back({SceneName(scene), drift, f, bare});
      std::printf("%-7s %+6.0f %9zu %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f  %6d %7.2f %7.2f  %8.2f %8.2f  %9.3f %9.2f\n",
                  SceneName(scene), drift, f.pictures, f.p50, f.p99, f.drawnP99, f.max, f.firstP50, f.lastP50,
                  f.queueMax, f.queueFirst, f.queueLast, f.pacingP99, f.sendPacingP99, bare, frameMs + bare);
      if (f.overdrawn > 0 || f.unmatched > 0) {
        std::printf("        %llu pictures drawn over before a paint, %llu paints of pictures not seen sent\n",
                    static_cast<unsigned long long>(f.overdrawn), static_cast<unsigned long long>(f.unmatched));
      }
      std::fflush(stdout);
    }
  }
  // One line per figure for the benchmark table: FIGURE name value unit peer peer-value.
  std::printf("\n");
  for (const Row& r : rows) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%s_%+.0fppm", pal ? "pal_" : "", r.scene.c_str(), r.drift);
    std::printf("FIGURE g2g_p99_%s %.2f ms one_frame+bare_decode %.2f\n", name, r.f.p99, frameMs + r.bare);
    std::printf("FIGURE g2g_p50_trend_%s %.2f ms first_p50 %.2f\n", name, r.f.lastP50, r.f.firstP50);
    std::printf("FIGURE g2g_queue_trend_%s %.2f records first_mean %.2f\n", name, r.f.queueLast, r.f.queueFirst);
    std::printf("FIGURE g2g_queue_max_%s %d records - -\n", name, r.f.queueMax);
    std::printf("FIGURE g2g_max_%s %.2f ms p50 %.2f\n", name, r.f.max, r.f.p50);
    std::printf("FIGURE g2g_pacing_p99_%s %.2f ms recorder_sends_p99 %.2f\n", name, r.f.pacingP99, r.f.sendPacingP99);
  }
  if (samplesOut) std::fclose(samplesOut);
  return 0;
}
