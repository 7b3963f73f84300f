// How long the operator waits for video: from Connect to the first picture, and from a
// channel button of another group to the first picture of that group on the display. The
// real viewer window runs on the offscreen platform against the recorder simulator on a
// loopback port in this process, with the simulator's default group of pictures, and each
// figure is printed beside the duration of one group of pictures.
//
//   orvix_viewer_bench [--repeats N] [--gop FRAMES]
//
// Besides the table, one "FIGURE name value unit peer-name peer-value" line per figure for
// scripts/bench.sh.

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "ui/status_texts.h"
#include "tests/tools/support/running_recorder.h"
#include "tools/headless/event_pump.h"
#include "tools/recorder/marker_code.h"
#include "ui/form_controls.h"
#include "ui/main_frame.h"

namespace {

using namespace orvix;
using Clock = std::chrono::steady_clock;

constexpr auto kGiveUp = std::chrono::seconds(10);
// Between looks the window thread sleeps this long, so the poll neither starves the
// viewer's threads of the two cores nor adds more than about a millisecond to a figure.
constexpr auto kBetweenLooks = std::chrono::microseconds(500);

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs the window thread's events until `done` holds; false when it never does.
template <typename Done>
bool WaitFor(Done done) {
  return PumpUntil(done, kGiveUp, kBetweenLooks);
}

// The channel whose marker is in the upper left pane of the four-pane display, read from the
// display's own picture (taken under its lock), so the figure ends when the operator can
// see the new group rather than when a record arrives.
std::optional<uint32_t> UpperLeftChannel(const DisplayManager& display) {
  const QImage picture = display.Snapshot().convertToFormat(QImage::Format_RGB32);
  if (picture.isNull()) return std::nullopt;
  constexpr int kChannelWidth = 352, kChannelHeight = 240;
  const int paneWidth = picture.width() / 2, paneHeight = picture.height() / 2;
  // The display hides a few outer columns of each camera and stretches the rest over the
  // pane; the marker's blocks are large enough that a few columns either way read the same.
  for (int hidden : {4, 0, 2, 6}) {
    auto brightness = [&](int x, int y) {
      const int px = (x - hidden) * paneWidth / (kChannelWidth - 4);
      const int py = y * paneHeight / kChannelHeight;
      if (px < 0 || py < 0 || px >= picture.width() || py >= picture.height()) return 0;
      return qGray(picture.pixel(px, py));
    };
    if (auto marker = recorder::ReadMarker(brightness)) return marker->channel;
  }
  return std::nullopt;
}

struct Summary {
  double mean = 0, median = 0, max = 0;
};

Summary Summarise(std::vector<double> v) {
  Summary s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.mean = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
  s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  s.max = v.back();
  return s;
}

void SetEdit(OrvixView& view, int id, const QString& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(view.Control(id))) edit->setText(text);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int repeats = 20;
  int gop = recorder::RecorderOptions{}.gopFrames;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--repeats") == 0) repeats = std::max(1, std::atoi(argv[i + 1]));
    else if (std::strcmp(argv[i], "--gop") == 0) gop = std::max(1, std::atoi(argv[i + 1]));
  }
  QApplication app(argc, argv);
  av_log_set_level(AV_LOG_ERROR);  // the simulator's encoder statistics at each disconnect

  recorder::RecorderOptions ro = test::TestOptions();
  ro.gopFrames = gop;
  ro.channels = 16;
  ro.recordingDays = 1;
  test::RunningRecorder recorder(ro);
  if (!recorder.listening()) {
    std::fprintf(stderr, "the simulator could not listen on a loopback port\n");
    return 1;
  }

  QTemporaryDir settingsDir;
  OrvixView::Options o;
  o.settingsFile = settingsDir.filePath("info.ini");
  o.openAudio = false;
  // Only Disconnect waits these out; neither figure includes a Disconnect.
  o.pauses.afterDecodeStop = std::chrono::milliseconds(0);
  o.pauses.beforeDisplayReset = std::chrono::milliseconds(0);
  auto frame = std::make_unique<MainFrame>(o);
  OrvixView& view = frame->view();
  if (!view.InitialUpdate()) {
    std::fprintf(stderr, "the viewer could not load its skin\n");
    return 1;
  }
  frame->show();
  SetEdit(view, control::kAddressEdit, "127.0.0.1");
  SetEdit(view, control::kPortEdit, QString::number(recorder.port()));
  SetEdit(view, control::kIdEdit, QString::fromStdString(ro.user));
  SetEdit(view, control::kPasswordEdit, QString::fromStdString(ro.password));

  const double frameRate = ro.pal ? 25.0 : 30000.0 / 1001.0;
  const double gopMs = 1000.0 * gop / frameRate;
  std::vector<double> connects, changes;
  int failures = 0;
  for (int r = 0; r < repeats; ++r) {
    const uint64_t before = view.session().decoder().Totals().pictures;
    const auto start = Clock::now();
    view.OnCommand(control::kConnect);
    if (!WaitFor([&] { return view.session().decoder().Totals().pictures > before; })) {
      ++failures;
      std::fprintf(stderr, "round %d: no picture after Connect (status \"%s\")\n", r + 1,
                   qPrintable(qobject_cast<QLabel*>(view.Control(control::kStatusText))->text()));
      view.OnCommand(control::kDisconnect);
      continue;
    }
    connects.push_back(MillisecondsSince(start));

    // Channel 5 brings the second group; channel 1 the first again.
    for (int channel : {5, 1}) {
      const auto asked = Clock::now();
      view.OnCommand(channel);
      if (WaitFor([&] { return UpperLeftChannel(view.display()) == static_cast<uint32_t>(channel); })) {
        changes.push_back(MillisecondsSince(asked));
      } else {
        ++failures;
        std::fprintf(stderr, "round %d: channel %d never shown\n", r + 1, channel);
      }
    }
    view.OnCommand(control::kDisconnect);
    WaitFor([&] { return !view.control().HasWorkers(); });
  }
  view.Shutdown();

  const Summary c = Summarise(connects), g = Summarise(changes);
  std::printf("Waiting for video: the real viewer window (offscreen) against the simulator in this process,\n"
              "%s %dx%d, group of pictures %d frames = %.0f ms; %d rounds of Connect, channel 5, channel 1,\n"
              "Disconnect (ms)\n",
              ro.pal ? "PAL" : "NTSC", ro.width, ro.pictureHeight(), gop, gopMs, repeats);
  std::printf("    %-40s %8s %8s %8s %8s   %s\n", "from", "count", "mean", "median", "max", "goal");
  std::printf("    %-40s %8zu %8.1f %8.1f %8.1f   <= %.0f (one group + 200)\n", "Connect to first picture",
              connects.size(), c.mean, c.median, c.max, gopMs + 200);
  std::printf("    %-40s %8zu %8.1f %8.1f %8.1f   <= %.0f\n", "group change to its first picture shown",
              changes.size(), g.mean, g.median, g.max, gopMs + 200);
  if (failures) std::printf("    %d waits gave up after %lld s\n", failures, static_cast<long long>(kGiveUp.count()));

  std::printf("FIGURE connect_first_picture_mean %.1f ms gop_plus_200 %.1f\n", c.mean, gopMs + 200);
  std::printf("FIGURE connect_first_picture_max %.1f ms gop_plus_200 %.1f\n", c.max, gopMs + 200);
  std::printf("FIGURE group_change_first_picture_mean %.1f ms gop_plus_200 %.1f\n", g.mean, gopMs + 200);
  std::printf("FIGURE group_change_first_picture_max %.1f ms gop_plus_200 %.1f\n", g.max, gopMs + 200);
  std::printf("FIGURE viewer_bench_failed_waits %d count none 0\n", failures);
  return failures ? 1 : 0;
}
