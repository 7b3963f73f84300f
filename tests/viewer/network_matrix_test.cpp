// The viewer on poor networks: the real form against the recorder simulator through a relay
// that delays, caps, pauses, resets or silently drops the link. Each row states what the
// operator sees (the status texts in order, pictures shown in order, the watchdog and the
// reconnect, on a capped link the statistics overlay's lag behind the recorder's pace) and
// prints its figures: picture pacing, the arrival-to-screen delay, the records queued, the
// bytes held in the relay. Every row ends with as many threads and descriptors as
// before it and a Connect that works.
//
// Rows named Slow run long links (a 20 s pause, a minute of 1-byte segments) scaled by
// ORVIX_NETWORK_SCALE (default 0.2): the relay's times shrink by the scale and the form's
// clock, which the watchdog and the reconnect read, runs faster by the same factor, so the form
// sees the full-length outage. ORVIX_NETWORK_SCALE=1 runs them at full length.

#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/status_texts.h"
#include "session/statistics_sample.h"
#include "wire/record_queue.h"
#include "tests/support/impairment_relay.h"
#include "tests/support/network_namespace.h"
#include "tests/support/process_counts.h"
#include "tests/viewer/viewer_fixture.h"
#include "tools/headless/event_pump.h"

namespace orvix::test {
namespace {

// Under a sanitizer most of the resident size is the sanitizer's own (shadow memory, freed
// blocks held back in quarantine), so the memory bound is checked in plain builds only.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kResidentSizeIsOurs = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kResidentSizeIsOurs = false;
#else
constexpr bool kResidentSizeIsOurs = true;
#endif
#else
constexpr bool kResidentSizeIsOurs = true;
#endif

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Plan = ImpairmentRelay::Plan;

double NetworkScale() {
  const char* text = std::getenv("ORVIX_NETWORK_SCALE");
  const double scale = text ? std::atof(text) : 0.2;
  return scale > 0 && scale <= 1 ? scale : 0.2;
}

milliseconds Scaled(milliseconds full, bool slow) {
  return slow ? milliseconds(static_cast<int64_t>(static_cast<double>(full.count()) * NetworkScale())) : full;
}

long ResidentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4;
}

// What the operator is to see.
enum class Expect {
  kSmooth,         // pictures keep coming in order; no "NO VIDEO", no failure
  kLate,           // pictures come late, in order; the queue stays bounded, memory flat
  kNoVideoRebuilt, // "NO VIDEO", then (reconnect on) the link is given up and rebuilt
  kFailure,        // "CONNECTION FAILURE"
  kNoVideoStays,   // "NO VIDEO" within the watchdog's limit; Disconnect ends it at once
};

struct Row {
  const char* name;
  Plan plan;
  bool reconnect;
  Expect expect;
  milliseconds watch;  // how long the row watches the stream (full length)
  bool slow;
};

Plan Rtt(int rttMs, int jitterMs) {
  Plan p;
  p.toViewer.delay = p.toRecorder.delay = milliseconds(rttMs / 2);
  p.toViewer.jitter = p.toRecorder.jitter = milliseconds(jitterMs / 2);
  return p;
}
Plan Cap(uint64_t bytesPerSecond) {
  Plan p;
  p.toViewer.bytesPerSecond = bytesPerSecond;
  return p;
}
Plan Pause(milliseconds at, milliseconds length) {
  Plan p;
  p.toViewer.pauseAt = at;
  p.toViewer.pauseFor = length;
  return p;
}
Plan Reset(milliseconds at) {
  Plan p;
  p.resetAt = at;
  return p;
}
Plan HalfOpen(milliseconds at) {
  Plan p;
  p.halfOpenAt = at;
  return p;
}
Plan Segments(size_t size) {
  Plan p;
  p.toViewer.segment = p.toRecorder.segment = size;
  return p;
}

const Row kRows[] = {
    {"Rtt150Jitter30", Rtt(150, 30), false, Expect::kSmooth, milliseconds(4000), false},
    {"CapBelowTheStreamRate", Cap(24 * 1024), false, Expect::kLate, milliseconds(7000), false},
    {"PauseOf2Seconds", Pause(milliseconds(1000), milliseconds(2000)), false, Expect::kSmooth, milliseconds(5000),
     false},
    {"ResetMidRecord", Reset(milliseconds(1500)), false, Expect::kFailure, milliseconds(5000), false},
    {"HalfOpen", HalfOpen(milliseconds(1500)), false, Expect::kNoVideoStays, milliseconds(6000), false},
    {"OneByteSegments", Segments(1), false, Expect::kSmooth, milliseconds(3000), false},
    {"SlowPauseOf20SecondsWithReconnect", Pause(milliseconds(1000), milliseconds(20000)), true,
     Expect::kNoVideoRebuilt, milliseconds(40000), true},
    {"SlowHalfOpenWithReconnect", HalfOpen(milliseconds(1500)), true, Expect::kNoVideoRebuilt, milliseconds(30000),
     true},
    {"SlowOneByteSegmentsForAMinute", Segments(1), false, Expect::kSmooth, milliseconds(60000), true},
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// What one watch of the form saw.
struct Watched {
  std::vector<std::string> statuses;  // every change of the status field, in order
  std::vector<double> intervalsMs;    // between pictures shown
  uint64_t pictures = 0;
  bool framesInOrder = true;
  uint32_t mostQueued = 0;
  bool noVideoSeen = false;
  Clock::duration noVideoAfterLastPicture{};
  std::vector<double> behindSeconds;  // the statistics overlay's lag behind the pace, as it changed
};

// The "BEHIND n S" figure of the overlay's delay line; none while the line has none.
std::optional<double> BehindFigure(const QStringList& lines) {
  const QString delay = lines.value(3);
  const int at = delay.indexOf("BEHIND ");
  if (at < 0) return std::nullopt;
  return delay.mid(at + 7).section(' ', 0, 0).toDouble();
}

// Watching the form on a poor link and printing what was seen.
class NetworkWatch : public ViewerTest {
 protected:
  // Once the link is down: no thread or descriptor beyond the counts taken before it, and a
  // new Connect shows pictures at once; ends disconnected.
  void ExpectNothingLeftAndConnectWorks(int threads, int descriptors, int pictures) {
    EXPECT_TRUE(PumpUntil([&] { return ThreadCount() <= threads; }, milliseconds(3000)))
        << ThreadCount() << " threads, " << threads << " before";
    EXPECT_TRUE(PumpUntil([&] { return DescriptorCount() <= descriptors; }, milliseconds(3000)))
        << DescriptorCount() << " descriptors, " << descriptors << " before";
    ConnectWith("1234");
    EXPECT_EQ(Status(), status::kConnectionSuccess);
    EXPECT_TRUE(WaitForPictures(pictures));
    Click(control::kDisconnect);
  }

  // Pumps the form for `length` or until `done`, noting what the operator sees.
  template <typename Done>
  void Watch(Watched& w, milliseconds length, Done done) {
    const Clock::time_point end = Clock::now() + length;
    uint64_t pictures = view().session().decoder().Totals().pictures;
    Clock::time_point lastPicture = Clock::now();
    Clock::time_point nextGrab = Clock::now();
    int64_t lastFrame = -1;  // none yet on this connection
    QStringList overlay;
    while (Clock::now() < end && !done(w)) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      QThread::usleep(500);
      const Clock::time_point now = Clock::now();
      const std::string status = Status().toStdString();
      if (w.statuses.empty() || w.statuses.back() != status) w.statuses.push_back(status);
      if (status == status::kConnectionSuccess || status == status::kPleaseWait) lastFrame = -1;
      const uint64_t shown = view().session().decoder().Totals().pictures;
      if (shown < pictures) pictures = 0;  // a new connection counts from 0
      if (shown > pictures) {
        w.intervalsMs.push_back(std::chrono::duration<double, std::milli>(now - lastPicture).count());
        w.pictures += shown - pictures;
        pictures = shown;
        lastPicture = now;
      }
      w.mostQueued = std::max(w.mostQueued, view().session().records().Count());
      // The overlay's figures as it draws them, read from the lines the display draws.
      const QStringList lines = view().display().StatisticsLines();
      if (lines != overlay) {
        overlay = lines;
        if (const auto behind = BehindFigure(lines)) w.behindSeconds.push_back(*behind);
      }
      if (view().stayUp().NoVideoShown() && !w.noVideoSeen) {
        w.noVideoSeen = true;
        w.noVideoAfterLastPicture = now - lastPicture;
      }
      if (now >= nextGrab) {
        nextGrab = now + milliseconds(150);
        if (const auto marker = Marker(2, 0)) {
          if (lastFrame >= 0 && marker->frame < lastFrame) w.framesInOrder = false;
          lastFrame = marker->frame;
        }
      }
    }
  }

  // The overlay tells how far behind the pictures are, more with every second a cap holds. A
  // figure is one second's look: a burst the cap lets through may take a tenth or two off it
  // (seen on a loaded machine), never more than half a second.
  static void ExpectBehindGrows(const Watched& w) {
    ASSERT_GE(w.behindSeconds.size(), 3u) << "the overlay never said the pictures were behind";
    for (size_t i = 1; i < w.behindSeconds.size(); ++i) {
      EXPECT_GE(w.behindSeconds[i], w.behindSeconds[i - 1] - 0.5) << "figure " << i;
    }
    EXPECT_GT(w.behindSeconds.back(), w.behindSeconds.front() + 1.0);
  }

  static double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
  }

  void Print(const Row& row, const Watched& w, const StatisticsSample& before, const StatisticsSample& after,
             const ImpairmentRelay& relay) {
    Print(row.name, w, before, after, relay.mostHeld(), relay.bytesToViewer());
  }
  void Print(const char* name, const Watched& w, const StatisticsSample& before, const StatisticsSample& after,
             uint64_t mostHeld, uint64_t bytesToViewer) {
    const double delayMs = after.delayedPictures > before.delayedPictures
                               ? static_cast<double>(after.delayNanos - before.delayNanos) / 1e6 /
                                     static_cast<double>(after.delayedPictures - before.delayedPictures)
                               : 0;
    const double seconds = std::chrono::duration<double>(after.at - before.at).count();
    std::printf("[network] %-34s pictures %5llu  pacing p50 %6.1f ms p99 %7.1f ms  arrival-to-screen %6.1f ms  "
                "queue max %4u  relay held max %7llu B  to viewer %7.0f B/s\n",
                name, static_cast<unsigned long long>(w.pictures), Percentile(w.intervalsMs, 0.5),
                Percentile(w.intervalsMs, 0.99), delayMs, w.mostQueued, static_cast<unsigned long long>(mostHeld),
                static_cast<double>(bytesToViewer) / seconds);
    std::string history;
    for (const std::string& s : w.statuses) history += (history.empty() ? "" : " > ") + s;
    std::printf("[network] %-34s status %s\n", name, history.c_str());
    if (!w.behindSeconds.empty()) {
      std::string behind;
      char figure[32];
      for (const double b : w.behindSeconds) {
        std::snprintf(figure, sizeof figure, " %.1f", b);
        behind += figure;
      }
      std::printf("[network] %-34s overlay behind (s):%s\n", name, behind.c_str());
    }
  }
};

class NetworkMatrix : public NetworkWatch, public testing::WithParamInterface<Row> {
 protected:
  void SetUp() override {
    const Row& row = GetParam();
    if (row.slow && NetworkScale() < 1) {
      // The form's clock runs 1/scale times faster, so a shortened outage looks full-length.
      const Clock::time_point origin = Clock::now();
      const double factor = 1 / NetworkScale();
      clock_ = [origin, factor] {
        return origin + std::chrono::duration_cast<Clock::duration>((Clock::now() - origin) * factor);
      };
    }
    if (row.reconnect) {
      QSettings file(settingsDir_.filePath("info.ini"), QSettings::IniFormat);
      file.setValue("system/reconnect", "1");
      file.sync();
    }
  }
};

TEST_P(NetworkMatrix, OperatorSeesTheLinkAsItIsAndConnectWorksAfter) {
  const Row& row = GetParam();
  StartViewer();
  // One connection straight to the recorder first, so that what the process starts once (the
  // sound service's thread, the thread pool) is there before the counts are taken.
  ConnectWith("1234");
  ASSERT_EQ(Status(), status::kConnectionSuccess);
  ASSERT_TRUE(WaitForPictures(2));
  Click(control::kDisconnect);
  // The relay's times shrink with the scale for slow rows.
  Plan plan = row.plan;
  for (ImpairmentRelay::Direction* d : {&plan.toViewer, &plan.toRecorder}) {
    if (d->pauseAt.count() >= 0) d->pauseFor = Scaled(d->pauseFor, row.slow);
  }
  ImpairmentRelay relay(recorder_->port(), plan);
  Type(control::kPortEdit, QString::number(relay.port()));
  const int threads = ThreadCount();
  const int descriptors = DescriptorCount();
  const long residentBefore = ResidentKilobytes();

  ConnectWith("1234");
  ASSERT_EQ(Status(), status::kConnectionSuccess);
  // The operator watching a late link turns the statistics on.
  if (row.expect == Expect::kLate) view().stayUp().ToggleStatistics();
  const StatisticsSample before = TakeStatisticsSample(view().session(), Clock::now());
  Watched w;
  const milliseconds length = Scaled(row.watch, row.slow);
  switch (row.expect) {
    case Expect::kSmooth:
    case Expect::kLate:
      Watch(w, length, [](const Watched&) { return false; });
      break;
    case Expect::kFailure:
      Watch(w, length, [](const Watched& s) { return !s.statuses.empty() && s.statuses.back() == status::kConnectionFailure; });
      break;
    case Expect::kNoVideoStays:
      Watch(w, length, [](const Watched&) { return false; });
      break;
    case Expect::kNoVideoRebuilt:
      // Until the rebuilt link has shown pictures for a while.
      Watch(w, length, [&](const Watched& s) {
        return relay.accepted() >= 2 && !s.statuses.empty() && s.statuses.back() == status::kConnectionSuccess &&
               view().session().decoder().Totals().pictures >= 20;
      });
      break;
  }
  const StatisticsSample after = TakeStatisticsSample(view().session(), Clock::now());
  Print(row, w, before, after, relay);

  EXPECT_TRUE(w.framesInOrder) << "a picture was shown after a later one";
  EXPECT_LE(w.mostQueued, RecordQueue::kSlotCount - 1);
  EXPECT_LE(relay.mostHeld(), plan.window + 16384);
  using V = std::vector<std::string>;
  switch (row.expect) {
    case Expect::kSmooth:
      EXPECT_EQ(w.statuses, V{status::kConnectionSuccess});
      EXPECT_FALSE(w.noVideoSeen);
      EXPECT_GT(w.pictures, 20u);
      break;
    case Expect::kLate:
      EXPECT_EQ(w.statuses.front(), status::kConnectionSuccess);
      EXPECT_EQ(std::find(w.statuses.begin(), w.statuses.end(), status::kConnectionFailure), w.statuses.end())
          << "the capped link was given up";
      EXPECT_GT(w.pictures, 0u);
      if (kResidentSizeIsOurs) {
        EXPECT_LT(ResidentKilobytes() - residentBefore, 64 * 1024) << "memory grew on a capped link";
      }
      ExpectBehindGrows(w);
      view().stayUp().ToggleStatistics();
      break;
    case Expect::kFailure:
      EXPECT_TRUE(relay.resetDone());
      EXPECT_EQ(w.statuses, (V{status::kConnectionSuccess, status::kConnectionFailure}));
      break;
    case Expect::kNoVideoStays: {
      EXPECT_TRUE(w.noVideoSeen);
      EXPECT_LT(w.noVideoAfterLastPicture, seconds(3) + milliseconds(600));
      EXPECT_EQ(w.statuses, (V{status::kConnectionSuccess, status::kNoVideo}));
      const Clock::time_point start = Clock::now();
      Click(control::kDisconnect);
      EXPECT_LT(Clock::now() - start, seconds(2)) << "Disconnect was not prompt";
      EXPECT_EQ(Status(), status::kDisconnected);
      break;
    }
    case Expect::kNoVideoRebuilt:
      EXPECT_TRUE(w.noVideoSeen);
      ASSERT_GE(relay.accepted(), 2) << "the link was not rebuilt";
      EXPECT_EQ(w.statuses.back(), status::kConnectionSuccess);
      // On a fast form clock the countdown may pass a second between two looks.
      EXPECT_TRUE(std::any_of(w.statuses.begin(), w.statuses.end(),
                              [](const std::string& s) { return s.rfind("RECONNECTING IN ", 0) == 0; }));
      break;
  }
  if (view().session().connection().IsEstablished()) Click(control::kDisconnect);
  ASSERT_TRUE(PumpUntil([&] { return !view().session().connection().IsEstablished() && !view().IsBusy(); }));
  EXPECT_TRUE(PumpUntil([&] { return relay.open() == 0; }, milliseconds(3000))) << "the relay still holds a link";
  // The warm-up's own threads may still have been ending when the counts were taken.
  ExpectNothingLeftAndConnectWorks(threads, descriptors, 5);
  EXPECT_EQ(Status(), status::kDisconnected);
}

// The recorder in a network namespace of its own behind a veth pair whose far end a token
// bucket caps at 200 kbit/s, a quarter of the stream: the kernel's own queueing and TCP's
// back-off instead of the relay's. The operator sees what the relay's capped row shows: the
// link stays up, pictures come late and in order, the overlay's lag grows, the queue stays
// bounded; afterwards nothing is left behind and Connect works.
class NetworkNamespaceCap : public NetworkWatch {};

TEST_F(NetworkNamespaceCap, PicturesLateInOrderAndTheOverlaySaysHowFarBehind) {
  NetworkNamespace space(200 * 1000);
  if (!space.ready()) GTEST_SKIP() << "no namespace row: " << space.why();
  StartViewer();
  // What the process starts once (the sound service's thread, the thread pool) comes with a
  // first connection straight to the fixture's recorder, before the counts are taken.
  ConnectWith("1234");
  ASSERT_EQ(Status(), status::kConnectionSuccess);
  ASSERT_TRUE(WaitForPictures(2));
  Click(control::kDisconnect);
  std::unique_ptr<RunningRecorder> recorder;
  recorder::RecorderOptions o = Recorder16();
  o.bindAddress = space.insideAddress();
  if (!space.RunInside([&] { recorder = std::make_unique<RunningRecorder>(o); })) {
    GTEST_SKIP() << "no namespace row: a thread may not join the namespace here (setns failed)";
  }
  ASSERT_TRUE(recorder && recorder->listening()) << "no recorder on " << space.insideAddress();
  Type(control::kAddressEdit, QString::fromStdString(space.insideAddress()));
  Type(control::kPortEdit, QString::number(recorder->port()));
  const int threads = ThreadCount();
  const int descriptors = DescriptorCount();

  ConnectWith("1234");
  ASSERT_EQ(Status(), status::kConnectionSuccess);
  view().stayUp().ToggleStatistics();
  const StatisticsSample before = TakeStatisticsSample(view().session(), Clock::now());
  Watched w;
  Watch(w, milliseconds(7000), [](const Watched&) { return false; });
  const StatisticsSample after = TakeStatisticsSample(view().session(), Clock::now());
  Print("NamespaceTbf200kbit", w, before, after, 0, after.mediaBytes - before.mediaBytes);
  view().stayUp().ToggleStatistics();

  EXPECT_EQ(w.statuses, std::vector<std::string>{status::kConnectionSuccess});
  EXPECT_TRUE(w.framesInOrder) << "a picture was shown after a later one";
  EXPECT_GT(w.pictures, 0u);
  EXPECT_LE(w.mostQueued, RecordQueue::kSlotCount - 1);
  ExpectBehindGrows(w);

  Click(control::kDisconnect);
  EXPECT_EQ(Status(), status::kDisconnected);
  ExpectNothingLeftAndConnectWorks(threads, descriptors, 2);
  recorder.reset();  // before the namespace goes
}

INSTANTIATE_TEST_SUITE_P(Rows, NetworkMatrix, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvix::test
