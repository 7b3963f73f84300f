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

#include "link/status_texts.h"
#include "media/display_presenter.h"
#include "render/display_manager.h"
#include "tools/headless/headless_client.h"

namespace {

void PrintUsage() {
  std::printf(
      "usage: orvix-snap HOST PORT --user ID --password PW [--layout 1|2] [--channel N]\n"
      "                  [--frames N] [--out FILE.png] [--verbose]\n"
      "Logs in, shows live video of the group holding channel N (default 1): layout 2 shows\n"
      "its four channels, layout 1 channel N alone; after N pictures of that group (default 30)\n"
      "writes the display to FILE.png (default orvix-snap.png) and disconnects. Exit status 0\n"
      "only when the picture was written.\n");
}

}  // namespace

int main(int argc, char** argv) {
  orvix::ClientArguments args;
  const bool parsed = orvix::ParseClientArguments(argc, argv, {"--layout", "--channel", "--frames", "--out"}, args);
  const int layout = std::atoi(args.Flag("--layout", "2").c_str());   // 1: one channel, 2: four
  const int channel = std::atoi(args.Flag("--channel", "1").c_str());  // 1..16
  const int frames = std::atoi(args.Flag("--frames", "30").c_str());
  const std::string out = args.Flag("--out", "orvix-snap.png");
  if (!parsed || (layout != 1 && layout != 2) || channel < 1 || channel > 16 || frames <= 0) {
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
  const int group = (channel - 1) / 4;
  const uint8_t paneChannel = static_cast<uint8_t>((channel - 1) % 4);
  const uint8_t allFour[4] = {0, 1, 2, 3};
  if (layout == 1) display.SetLayout(1, &paneChannel);
  else display.SetLayout(2, allFour);

  DisplayPresenter presenter(display);
  Session::Options options;
  options.presenter = &presenter;
  options.pauses = {std::chrono::milliseconds(200), std::chrono::milliseconds(0)};
  HeadlessClient client(args, options);
  HeadlessView& view = client.view();
  // The camera titles go to the display as the viewer's do.
  view.onTitles = [&display](const std::array<CameraTitle, kTitleCount>& titles) {
    for (size_t i = 0; i < titles.size(); ++i) display.SetTitle(static_cast<int>(i), titles[i].data());
  };
  Session& session = client.session();
  ViewState& state = session.state();
  Connection& connection = session.connection();
  const Dispatcher& dispatcher = session.dispatcher();
  DecodeThread& decode = session.decoder();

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
      session.Send(BuildLiveStartRequest(group));
      groupAsked = true;
    }
    const uint64_t pictures = decode.Totals().pictures;
    const bool groupShown = groupAsked && dispatcher.StreamInfo().channelGroup() == static_cast<uint32_t>(group);
    if (groupShown && picturesAtGroup == 0) picturesAtGroup = pictures + 1;
    const bool done = groupShown && pictures >= picturesAtGroup + static_cast<uint64_t>(frames) - 1;
    const bool timedOut = Clock::now() - started > std::chrono::seconds(30);
    if (!(failed || done || timedOut)) return;
    poll.stop();
    if (done) {
      const QImage image = display.Snapshot();
      if (image.save(QString::fromStdString(out), "PNG")) {
        std::printf("wrote %s (%dx%d) after %llu pictures\n", out.c_str(), image.width(), image.height(),
                    static_cast<unsigned long long>(pictures));
        exitCode = 0;
      } else {
        std::fprintf(stderr, "orvix-snap: could not write %s\n", out.c_str());
      }
    } else if (timedOut && !failed) {
      std::printf("no pictures of group %d within 30 s\n", group + 1);
    }
    client.DisconnectAndQuit();
  });

  connection.Connect();
  poll.start();
  app.exec();
  return exitCode;
}
