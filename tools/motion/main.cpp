// orvix-motion: logs in as the viewer does, plays a span of the recording as fast as it can be
// decoded and tells when something moved in a region of one camera: one line per event (or a
// JSON array), and the event's peak picture with the region outlined when asked.

#include <unistd.h>

#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "motion/motion_search.h"
#include "tools/headless/progress_bar.h"
#include "tools/headless/span_job.h"
#include "tools/motion/motion_report.h"
#include "wire/calendar.h"

namespace {

using orvix::MotionSearch;
using orvix::SpanJob;

// The bar on standard error while the span is searched, when a person is watching it.
void DrawSearchProgress(const MotionSearch& search, int64_t fromMs, double spanSeconds, double elapsed) {
  const MotionSearch::Progress p = search.progress();
  // Seconds searched so far: the last picture's moment past --from, or 0 before any picture. For
  // example, fromMs 1000000 and lastMs 1030500 give 30.5 s.
  const double done = p.lastMs ? static_cast<double>(*p.lastMs - fromMs) / 1000.0 : 0.0;
  char tail[96];
  // Speed is seconds of recording per second of wall time since Start: 30 s searched in 10 s shows
  // 3.0x.
  std::snprintf(tail, sizeof tail, "%zu events  %.1fx real time", search.EventCount(), elapsed > 0 ? done / elapsed : 0.0);
  // DrawProgressBar clamps the share to 0..1, and the guard keeps a zero span from dividing.
  orvix::DrawProgressBar(spanSeconds > 0 ? done / spanSeconds : 0, tail);
}

}  // namespace

int main(int argc, char** argv) {
  orvix::cli::CommandLine line(orvix::ClientProgram(
      "orvix-motion",
      "Logs in, plays the recording from --from to --to as fast as it can be decoded and finds when\n"
      "something moved in a region of one camera. Prints one line per event (its start, end, the\n"
      "moment it moved most and the region's share that moved then) or a JSON array, then a\n"
      "summary. Times are shown times, as the form shows them, with milliseconds in the output.",
      {{"--from", "\"YYYY-MM-DD HH:MM:SS\"", "the first moment to search"},
       {"--to", "\"YYYY-MM-DD HH:MM:SS\"", "the moment the span ends"},
       {"--channel", "N", "the camera, 1..16"},
       {"--region", "X,Y,W,H", "the part of the camera to watch, in its own pixels, or in per cent of its width\n"
                               "and height with a % after each number (default: the whole camera)"},
       {"--sensitivity", "S", "1 (only clear motion) .. 10 (the slightest), default 5"},
       {"--thumbnails", "DIR", "write each event's peak picture, the region outlined, into DIR"},
       {"--json", "", "print the events as a JSON array instead of lines"}}));
  orvix::ClientArguments args;
  int channel = 0;
  int sensitivity = 5;
  // Parsing, the shared client arguments and the numeric options are checked in order. The first
  // failure stops the chain, and main returns what Finish gives.
  if (line.Parse(argc, argv) != orvix::cli::CommandLine::Outcome::kRun ||
      !orvix::ReadClientArguments(line, "orvix-motion", args) || !line.Read("--channel", 1, 16, channel) ||
      !line.Read("--sensitivity", 1, 10, sensitivity)) {
    return line.Finish();
  }
  const auto from = orvix::ParseShownTime(line.Value("--from"));
  const auto to = orvix::ParseShownTime(line.Value("--to"));
  // Without --region, a default MotionRegion is used. With it, text that ParseMotionRegion refuses
  // leaves region empty, which is reported below.
  const std::optional<orvix::MotionRegion> region =
      line.Has("--region") ? orvix::ParseMotionRegion(line.Value("--region")) : orvix::MotionRegion{};
  bool usable = true;
  // Only the first problem is reported, in this order: the times, the span's order, the channel,
  // then the region. A --to equal to --from is refused too.
  if (!from) usable = line.Refuse("--from", "give the first moment as \"YYYY-MM-DD HH:MM:SS\"");
  else if (!to) usable = line.Refuse("--to", "give the last moment as \"YYYY-MM-DD HH:MM:SS\"");
  else if (orvix::SecondsFromRecord(*to) <= orvix::SecondsFromRecord(*from)) usable = line.Refuse("--to", "the span ends before it starts");
  else if (!line.Has("--channel")) usable = line.Fail("name the camera with --channel");
  else if (!region) usable = line.Refuse("--region", "give X,Y,W,H in pixels, or each with a % after it, inside the camera");
  if (!usable) return line.Finish();
  const QString thumbnails = QString::fromStdString(line.Value("--thumbnails"));
  // An empty DIR, or a folder mkpath cannot make, is refused before connecting. mkpath also
  // succeeds when the folder already exists.
  if (line.Has("--thumbnails") && (thumbnails.isEmpty() || !QDir().mkpath(thumbnails))) {
    line.Refuse("--thumbnails", "the folder cannot be made");
    return line.Finish();
  }

  // Uses the offscreen platform unless the user chose one. It has to be set before QGuiApplication
  // is made.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  using namespace orvix;

  MotionSearch::Settings settings;
  // Channels 1..16 fall into groups of four. Channel 6 is group (6-1)/4 = 1, passed to SpanJob
  // below, and camera (6-1)%4 = 1 within it.
  settings.camera = (channel - 1) % 4;
  settings.detection.sensitivity = sensitivity;
  settings.region = *region;
  settings.from = from;
  settings.to = to;
  // Peak pictures are only kept for thumbnails when --thumbnails was given.
  settings.thumbnails = line.Has("--thumbnails");
  auto search = std::make_shared<MotionSearch>(settings);

  Session::Options options;
  options.pauses.beforeDisplayReset = std::chrono::milliseconds(0);
  // The live stream's last records arrive and are decoded during this pause, before the search.
  options.pauses.searchEntry = std::chrono::milliseconds(300);
  HeadlessClient client(args, options);
  // Status lines appear only with --verbose, so standard output holds just the report.
  client.printStatus = args.verbose;
  // The decoder hands each decoded picture to the search. The tap is cleared in the done callback
  // before Finish.
  client.session().decoder().SetPictureTap(search);

  // The base DrawSearchProgress subtracts from the last picture's moment to measure how far the
  // search has come.
  const int64_t fromMs = SecondsFromRecord(*from) * 1000;
  const double spanSeconds = static_cast<double>(SecondsFromRecord(*to) - SecondsFromRecord(*from));
  // The bar is drawn only when standard error is a terminal, so a redirected log gets no
  // carriage-return lines.
  const bool showBar = ::isatty(STDERR_FILENO) == 1;
  QTimer bar;
  bar.setInterval(200);
  SpanJob span(client, *search, (channel - 1) / 4, *from);
  QObject::connect(&bar, &QTimer::timeout, [&] { DrawSearchProgress(*search, fromMs, spanSeconds, span.Elapsed()); });
  if (showBar) bar.start();

  // Stays 1 unless the span finished with pictures and every asked-for thumbnail was written.
  int exitCode = 1;
  span.Start([&](SpanJob::Result result) {
    bar.stop();
    // Ends the bar's line so the messages that follow start on a fresh line.
    if (showBar) std::fputc('\n', stderr);
    client.session().decoder().SetPictureTap(nullptr);
    const std::vector<MotionSearch::Found> events = search->Finish();
    const MotionSearch::Progress p = search->progress();
    MotionReport report(line.Has("--json"));
    // Thumbnails are written before the events are printed, so each printed event can name its
    // picture file.
    const bool written = report.WriteThumbnails(events, thumbnails);
    report.PrintEvents(events);
    switch (result) {
      case SpanJob::Result::kDone:
        // A finished span that decoded no pictures counts as nothing recorded and leaves the exit
        // status at 1.
        if (p.pictures == 0) {
          std::fprintf(stderr, "orvix-motion: nothing recorded from %s to %s\n", line.Value("--from").c_str(),
                       line.Value("--to").c_str());
        } else {
          exitCode = written ? 0 : 1;
        }
        break;
      case SpanJob::Result::kCutShort:
        // The events found before the cut are printed above, yet the exit status stays 1.
        std::fprintf(stderr, "orvix-motion: %s; the %zu events found up to then are above\n", span.Problem().c_str(),
                     events.size());
        break;
      case SpanJob::Result::kNoRecording:
        std::fprintf(stderr, "orvix-motion: no recording from %s to %s: %s\n", line.Value("--from").c_str(),
                     line.Value("--to").c_str(), span.Problem().c_str());
        break;
      case SpanJob::Result::kLoginRefused:
        std::fprintf(stderr, "orvix-motion: login refused: %s\n", span.Problem().c_str());
        break;
      case SpanJob::Result::kTakerFailed:
        std::fprintf(stderr, "orvix-motion: %s\n", span.Problem().c_str());
        break;
    }
    // The summary follows every result, including refused logins, with whatever the search
    // counted.
    report.PrintSummary(events.size(), p, span.Elapsed());
    // The event loop quits once the disconnect's reset has run, which ends app.exec below so main
    // returns exitCode.
    client.DisconnectAndQuit();
  });
  app.exec();
  return exitCode;
}
