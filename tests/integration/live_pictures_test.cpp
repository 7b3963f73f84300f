// Live video from the recorder simulator through the real link, decode thread, decoder and
// colour converter: the composed frames carry each camera in its quadrant, right side up,
// with advancing frame numbers; PAL pictures are shown; playback sends go-aheads at key
// frames only while playing.

#include <gtest/gtest.h>

#include <mutex>

#include "link/connection.h"
#include "media/decode_thread.h"
#include "tools/headless/event_pump.h"
#include "tests/support/headless_viewer.h"
#include "tests/tools/support/client_picture.h"
#include "tests/tools/support/running_recorder.h"

namespace orvix {
namespace {

using test::RunningRecorder;
using test::TestOptions;

class FrameRecorder : public FramePresenter {
 public:
  void Present(const ComposedFrame& frame, const DateTimeRecord& shown) override {
    std::lock_guard guard(lock_);
    last_.width = frame.header.header.width;
    last_.height = frame.header.header.height;
    last_.bgr.resize(frame.Bytes());
    frame.CopyTo(last_.bgr.data());
    shown_ = shown;
    ++count_;
  }
  test::ClientFrame Last() const {
    std::lock_guard guard(lock_);
    return last_;
  }
  int Count() const {
    std::lock_guard guard(lock_);
    return count_;
  }

 private:
  mutable std::mutex lock_;
  test::ClientFrame last_;
  DateTimeRecord shown_{};
  int count_ = 0;
};

struct Viewer : test::HeadlessViewer {
  FrameRecorder frames;

  explicit Viewer(uint16_t port) : HeadlessViewer(port) { decode.SetPresenter(&frames); }
  ~Viewer() { control.Disconnect(); }
  bool Pictures(int n) {
    return PumpUntil([&] { return frames.Count() >= n; }, std::chrono::milliseconds(10000));
  }
};

TEST(LivePictures, EachCameraInItsQuadrantWithAdvancingFrames) {
  for (bool pal : {false, true}) {
    SCOPED_TRACE(pal ? "PAL" : "NTSC");
    auto options = TestOptions();
    options.pal = pal;
    RunningRecorder recorder(options);
    Viewer v(recorder.port());
    v.Connect();
    ASSERT_TRUE(v.Pictures(12));
    test::ClientFrame first = v.frames.Last();
    EXPECT_EQ(first.width, 704);
    EXPECT_EQ(first.height, pal ? 576 : 480);
    uint32_t firstFrame = 0;
    for (int slot = 0; slot < 4; ++slot) {
      const auto marker = first.QuadrantMarker(slot);
      ASSERT_TRUE(marker.has_value()) << slot;
      EXPECT_EQ(marker->channel, static_cast<uint32_t>(slot + 1));
      firstFrame = marker->frame;
    }

    // Channel group 2 (cameras 5..8), as the channel button asks for it.
    v.control.ShowGroup(1);
    ASSERT_TRUE(PumpUntil([&] {
      const auto m = v.frames.Last().QuadrantMarker(3);
      return m && m->channel == 8;
    }));
    const test::ClientFrame later = v.frames.Last();
    for (int slot = 0; slot < 4; ++slot) {
      const auto marker = later.QuadrantMarker(slot);
      ASSERT_TRUE(marker.has_value()) << slot;
      EXPECT_EQ(marker->channel, static_cast<uint32_t>(5 + slot));
      EXPECT_GT(marker->frame, firstFrame);
    }
    EXPECT_GT(v.decode.Totals().pictures, 12u);
    v.control.Disconnect();
    EXPECT_FALSE(v.decode.IsRunning());
  }
}

TEST(LivePictures, GoAheadsOnlyWhilePlaying) {
  auto options = TestOptions();
  RunningRecorder recorder(options);
  Viewer v(recorder.port());
  v.Connect();
  ASSERT_TRUE(v.Pictures(10));
  EXPECT_EQ(v.decode.Totals().goAheads, 0u);  // live: no go-ahead

  // Playing: search mode with playback running sends one at every key frame.
  v.state.streamMode = kStreamSearch;
  v.state.playbackRunning = 1;
  ASSERT_TRUE(PumpUntil([&] { return v.decode.Totals().goAheads >= 2; }));
  // Paused: none.
  v.state.playbackRunning = 0;
  const uint64_t paused = v.decode.Totals().goAheads;
  const uint64_t keyFrames = v.decode.Totals().keyFrames;
  ASSERT_TRUE(PumpUntil([&] { return v.decode.Totals().keyFrames >= keyFrames + 2; }));
  EXPECT_EQ(v.decode.Totals().goAheads, paused);
  v.control.Disconnect();
}

}  // namespace
}  // namespace orvix
