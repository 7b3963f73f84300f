// orvix-snap: connects to a recorder as the viewer does, runs the real decode thread and
// display manager without a visible window, and writes the composed display as a picture once
// the asked-for number of pictures of the asked-for channel group has been shown.

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "media/display_presenter.h"
#include "render/display_manager.h"
#include "tools/headless/headless_client.h"

// Checks the options, builds an offscreen display laid out for the channel's group, and drives a
// headless client from a 10 ms timer on the Qt loop. On each tick the timer scans the control
// outcomes for failure and asks for the group once live mode is reached. It also counts decoded
// pictures from the first tick on which the dispatcher reports that group. After the asked-for
// count it writes a snapshot of the display to the file. Failure, success or 30 seconds each stop
// the timer and disconnect, and the exit code is 0 only when the file was written.
int main(int argc, char** argv) {
  orvix::cli::CommandLine line(orvix::ClientProgram(
      "orvix-snap",
      "Logs in, shows live video of the group holding channel N (default 1): layout 2 shows\n"
      "its four channels, layout 1 channel N alone; after N pictures of that group (default 30)\n"
      "writes the display to FILE and disconnects.",
      {{"--layout", "1|2", "one channel or the four of its group (default 2)"},
       {"--channel", "N", "channel 1..16 (default 1)"},
       {"--frames", "N", "pictures of the group to wait for (default 30)"},
       {"--out", "FILE", "picture to write (default orvix-snap.png); its suffix chooses the\n"
                         "format: .png, .jpg or .jpeg, or another the image writer knows"}}));
  orvix::ClientArguments args;
  int layout = 2;  // 1: one channel, 2: four
  int channel = 1;
  int frames = 30;
  if (line.Parse(argc, argv) != orvix::cli::CommandLine::Outcome::kRun || !orvix::ReadClientArguments(line, "orvix-snap", args) ||
      !line.Read("--layout", 1, 2, layout) || !line.Read("--channel", 1, 16, channel) ||
      !line.Read("--frames", 1, 100000, frames)) {
    return line.Finish();
  }
  const QString out = QString::fromLocal8Bit(line.Value("--out", "orvix-snap.png"));
  // The platform is set only when the caller has not chosen one, so the program needs no display
  // server.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The file's suffix names the format, as an operator expects of a picture file.
  const QByteArray format = QFileInfo(out).suffix().toLower().toLatin1();
  if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format)) {
    line.Refuse("--out", "the suffix names no picture format the image writer knows (use .png or .jpg)");
    return line.Finish();
  }
  using namespace orvix;

  DisplayManager display;
  if (!display.Create(nullptr, {0, 0, 640, 480})) {
    std::fprintf(stderr, "orvix-snap: the display could not be created\n");
    return 1;
  }
  display.SetShowTitle(true);
  // Example: channel 7 gives group 1 and pane channel 2, the third of channels 5 to 8.
  const int group = (channel - 1) / 4;
  const uint8_t paneChannel = static_cast<uint8_t>((channel - 1) % 4);
  const uint8_t allFour[4] = {0, 1, 2, 3};
  if (layout == 1) display.SetLayout(1, &paneChannel);
  else display.SetLayout(2, allFour);

  DisplayPresenter presenter(display);
  Session::Options options;
  options.presenter = &presenter;
  options.pauses.beforeDisplayReset = std::chrono::milliseconds(0);
  HeadlessClient client(args, options);
  Session& session = client.session();
  RecorderControl& control = client.control();
  const Dispatcher& dispatcher = session.dispatcher();
  DecodeThread& decode = session.decoder();

  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  // For group 0 no ShowGroup is sent; the program still waits for the dispatcher to report that
  // group, as it does for any other.
  bool groupAsked = group == 0;
  uint64_t picturesAtGroup = 0;
  int exitCode = 1;

  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    bool failed = false;
    for (const ControlOutcome& o : client.outcomes()) {
      if (const auto* s = std::get_if<outcome::Status>(&o)) {
        // Every status word except please-wait and connection-success counts as a failure; failed
        // gathers over all outcomes returned on this tick.
        failed = failed || (s->word != StatusWord::kPleaseWait && s->word != StatusWord::kConnectionSuccess);
      }
      failed = failed || std::holds_alternative<outcome::LinkFailed>(o);
    }
    if (!groupAsked && control.state() == ControlState::kLive) {
      // As the operator's channel button does in live mode.
      control.ShowGroup(static_cast<uint32_t>(group));
      groupAsked = true;
    }
    const uint64_t pictures = decode.Totals().pictures;
    const bool groupShown = groupAsked && dispatcher.StreamChannelGroup() == static_cast<uint32_t>(group);
    // The count is stored plus one so that zero can keep meaning "group not yet seen". Example:
    // the group is first seen at 120 pictures, which stores 121; with 30 frames, done holds from
    // 121+30-1 = 150 pictures, 30 past 120.
    if (groupShown && picturesAtGroup == 0) picturesAtGroup = pictures + 1;
    const bool done = groupShown && pictures >= picturesAtGroup + static_cast<uint64_t>(frames) - 1;
    const bool timedOut = Clock::now() - started > std::chrono::seconds(30);
    if (!(failed || done || timedOut)) return;
    poll.stop();
    if (done) {
      const QImage image = display.Snapshot();
      QImageWriter writer(out, format);
      if (writer.write(image)) {
        std::printf("wrote %s (%dx%d) after %llu pictures\n", qPrintable(out), image.width(), image.height(),
                    static_cast<unsigned long long>(pictures));
        exitCode = 0;
      } else {
        std::fprintf(stderr, "orvix-snap: could not write %s: %s\n", qPrintable(out),
                     qPrintable(writer.errorString()));
      }
    } else if (timedOut && !failed) {
      std::printf("no pictures of group %d within 30 s\n", group + 1);
    }
    client.DisconnectAndQuit();
  });

  client.Connect();
  poll.start();
  app.exec();
  return exitCode;
}
