// orvix-snap: connects to a recorder as the viewer does, runs the real decode thread and
// display manager without a visible window, and writes the composed display as a PNG once
// the asked-for number of pictures of the asked-for channel group has been shown.

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "link/connection.h"
#include "link/headless_view.h"
#include "link/qt_timer_service.h"
#include "link/status_texts.h"
#include "media/decode_thread.h"
#include "media/display_presenter.h"
#include "render/display_manager.h"

namespace {

struct SnapOptions {
  std::string host, port, user, password, out = "orvix-snap.png";
  int layout = 2;   // 1: one channel fills the display, 2: the group's four channels
  int channel = 1;  // 1..16: the group is the one holding it
  int frames = 30;
};

void PrintUsage() {
  std::printf(
      "usage: orvix-snap HOST PORT --user ID --password PW [--layout 1|2] [--channel N]\n"
      "                  [--frames N] [--out FILE.png]\n"
      "Logs in, shows live video of the group holding channel N (default 1): layout 2 shows\n"
      "its four channels, layout 1 channel N alone; after N pictures of that group (default 30)\n"
      "writes the display to FILE.png (default orvix-snap.png) and disconnects. Exit status 0\n"
      "only when the picture was written.\n");
}

bool ParseOptions(int argc, char** argv, SnapOptions& o) {
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--help" || a == "-h") return false;
    if (a == "--user" && v) o.user = v, ++i;
    else if (a == "--password" && v) o.password = v, ++i;
    else if (a == "--layout" && v) o.layout = std::atoi(v), ++i;
    else if (a == "--channel" && v) o.channel = std::atoi(v), ++i;
    else if (a == "--frames" && v) o.frames = std::atoi(v), ++i;
    else if (a == "--out" && v) o.out = v, ++i;
    else if (a.rfind("--", 0) == 0) return false;
    else if (positional == 0) o.host = a, ++positional;
    else if (positional == 1) o.port = a, ++positional;
    else return false;
  }
  return positional == 2 && (o.layout == 1 || o.layout == 2) && o.channel >= 1 && o.channel <= 16 && o.frames > 0;
}

// The headless view, with the camera titles going to the display as the viewer's do.
class SnapView : public orvix::HeadlessView {
 public:
  explicit SnapView(orvix::DisplayManager& display) : display_(display) {}
  void SetChannelTitles(const std::array<orvix::CameraTitle, orvix::kTitleCount>& titles) override {
    HeadlessView::SetChannelTitles(titles);
    for (int i = 0; i < static_cast<int>(titles.size()); ++i) display_.SetTitle(i, titles[i].data());
  }

 private:
  orvix::DisplayManager& display_;
};

}  // namespace

int main(int argc, char** argv) {
  SnapOptions options;
  if (!ParseOptions(argc, argv, options)) {
    PrintUsage();
    return 2;
  }
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  using namespace orvix;

  DisplayManager display;
  if (!display.Create(nullptr, {0, 0, 640, 480})) {
    std::fprintf(stderr, "orvix-snap: the display could not be created\n");
    return 1;
  }
  display.SetShowTitle(true);
  const int group = (options.channel - 1) / 4;
  const uint8_t paneChannel = static_cast<uint8_t>((options.channel - 1) % 4);
  const uint8_t allFour[4] = {0, 1, 2, 3};
  if (options.layout == 1) display.SetLayout(1, &paneChannel);
  else display.SetLayout(2, allFour);

  SnapView view(display);
  view.printStatus = true;
  view.connectFields = {options.host, options.port, options.user};
  view.loginId = options.user;
  view.loginPassword = options.password;
  LinkState state;
  state.Initialise();
  Connection* connectionPtr = nullptr;
  QtTimerService timers([&](int id) { connectionPtr->OnTimer(id); });
  Connection connection(view, timers, state);
  connectionPtr = &connection;
  Dispatcher& dispatcher = connection.dispatcher();
  DecodeThread decode({connection.records(), connection.decodeEvent(), state, connection.parameterSets(),
                       connection.clock(), connection, [&dispatcher] { return dispatcher.StreamTime(); }});
  DisplayPresenter presenter(display);
  decode.SetPresenter(&presenter);
  decode.SetProblemReporter([](const std::string& problem) { std::printf("decode: %s\n", problem.c_str()); });
  connection.SetDecodeWorker(&decode);

  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  bool groupAsked = group == 0;
  uint64_t picturesAtGroup = 0;
  int exitCode = 1;

  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    bool failed = false;
    for (const std::string& s : view.StatusHistory()) {
      failed = failed || (s != status::kPleaseWait && s != status::kConnectionSuccess);
    }
    if (!groupAsked && state.channelCount.load() != 0) {
      // As the operator's channel button does in live mode.
      state.channelGroup = static_cast<uint32_t>(group);
      connection.Send(BuildLiveStartRequest(group));
      groupAsked = true;
    }
    const uint64_t pictures = decode.Totals().pictures;
    const bool groupShown = groupAsked && dispatcher.StreamInfo().channelGroup() == static_cast<uint32_t>(group);
    if (groupShown && picturesAtGroup == 0) picturesAtGroup = pictures + 1;
    const bool done = groupShown && pictures >= picturesAtGroup + static_cast<uint64_t>(options.frames) - 1;
    const bool timedOut = Clock::now() - started > std::chrono::seconds(30);
    if (!(failed || done || timedOut)) return;
    poll.stop();
    if (done) {
      const QImage image = display.Snapshot();
      if (image.save(QString::fromStdString(options.out), "PNG")) {
        std::printf("wrote %s (%dx%d) after %llu pictures\n", options.out.c_str(), image.width(), image.height(),
                    static_cast<unsigned long long>(pictures));
        exitCode = 0;
      } else {
        std::fprintf(stderr, "orvix-snap: could not write %s\n", options.out.c_str());
      }
    } else if (timedOut && !failed) {
      std::printf("no pictures of group %d within 30 s\n", group + 1);
    }
    connection.SetPauses({std::chrono::milliseconds(200), std::chrono::milliseconds(0)});
    connection.Disconnect();
    app.quit();
  });

  connection.Connect();
  poll.start();
  app.exec();
  return exitCode;
}
