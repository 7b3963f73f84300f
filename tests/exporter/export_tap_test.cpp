// The viewer's tap under load: the decode thread's stand-in presents pictures without pause
// while the window thread's stand-in attaches exporters, detaches them and finishes their files
// on a thread of their own. Every picture reaches the display; every finished file is whole
// and under its own name, with no temporary file left.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <thread>
#include <vector>

#include "exporter/clip_exporter.h"
#include "exporter/export_tap.h"

namespace orvix::test {
namespace {

class CountingDisplay : public FramePresenter {
 public:
  void Present(const ComposedFrame&, const DateTimeRecord&) override { pictures.fetch_add(1); }
  std::atomic<uint64_t> pictures{0};
};

TEST(ExportTap, ExportersComeAndGoWhilePicturesArePresented) {
  constexpr int kWidth = 64, kHeight = 48;
  std::vector<uint8_t> pixels(size_t{3} * kWidth * kHeight, 90);
  BitmapInfo header = MakeBgr24Header(kWidth, kHeight);
  const ComposedFrame frame = ContiguousFrame(header, pixels.data());

  CountingDisplay display;
  ExportTap tap(display);
  std::atomic<bool> running{true};
  std::atomic<uint64_t> presented{0};
  std::thread decoder([&] {
    uint32_t stamp = 0;
    DateTimeRecord shown{2026, 1, 6, 10, 11, 50, 0, 0};
    while (running.load()) {
      shown.second = static_cast<uint16_t>((stamp / 90000) % 60);
      tap.PresentStamped(frame, shown, stamp);
      stamp += 3003;
      presented.fetch_add(1);
    }
  });

  QTemporaryDir dir;
  constexpr int kFiles = 4;
  std::vector<std::thread> finishers;
  std::atomic<int> finished{0};
  for (int i = 0; i < kFiles; ++i) {
    ClipExporter::Settings s;
    s.path = dir.filePath(QStringLiteral("clip%1.mp4").arg(i)).toStdString();
    s.stamp = i % 2 == 0;
    auto exporter = std::make_shared<ClipExporter>(s);
    exporter->Arm(0);
    tap.Attach(exporter);
    const uint64_t until = presented.load() + 20;
    while (presented.load() < until) std::this_thread::yield();
    tap.Attach(nullptr);
    finishers.emplace_back([exporter, &finished, path = s.path] {
      if (exporter->Finish(path, Mp4Writer::Existing::kKeep)) finished.fetch_add(1);
    });
  }
  for (std::thread& t : finishers) t.join();
  running = false;
  decoder.join();

  EXPECT_EQ(finished.load(), kFiles);
  EXPECT_EQ(display.pictures.load(), presented.load());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), kFiles);
  EXPECT_TRUE(QDir(dir.path()).entryList({"*.part"}, QDir::Files).isEmpty());
}

// A picture decoded from a record queued before the export's search answer may reach the tap
// only after the exporter was armed at that answer; it is still not the span's.
TEST(ExportTap, PicturesOfRecordsBeforeTheArmingPlaceAreNotWritten) {
  constexpr int kWidth = 64, kHeight = 48;
  std::vector<uint8_t> pixels(size_t{3} * kWidth * kHeight, 90);
  BitmapInfo header = MakeBgr24Header(kWidth, kHeight);
  ComposedFrame frame = ContiguousFrame(header, pixels.data());
  QTemporaryDir dir;
  ClipExporter::Settings s;
  s.path = dir.filePath(QStringLiteral("clip.mp4")).toStdString();
  ClipExporter exporter(s);
  exporter.Arm(40);
  const DateTimeRecord shown{2026, 1, 6, 10, 11, 50, 0, 0};
  uint32_t stamp = 0;
  for (const uint64_t sequence : {39, 40, 41, 42}) {
    frame.recordSequence = sequence;
    exporter.PresentStamped(frame, shown, stamp += 3003);
  }
  EXPECT_EQ(exporter.progress().pictures, 2u);  // 41 and 42
  frame.recordSequence = 0;  // a presenter that does not know the record: taken
  exporter.PresentStamped(frame, shown, stamp += 3003);
  EXPECT_EQ(exporter.progress().pictures, 3u);
}

}  // namespace
}  // namespace orvix::test
