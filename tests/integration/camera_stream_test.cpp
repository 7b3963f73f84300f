// Camera-like streams through the viewer's own path (socket, receive thread, record queue,
// decode thread, decoder, converter, display): every picture the recorder sends is shown, at
// 1920x1080 and with the recorder's clock running fast or slow. Counted by the frame numbers
// the pictures carry, so a picture lost or shown twice anywhere on the way is seen.

#include <gtest/gtest.h>

#include <mutex>
#include <optional>

#include "media/display_presenter.h"
#include "render/display_manager.h"
#include "tests/support/headless_viewer.h"
#include "tests/tools/support/running_recorder.h"
#include "tools/headless/event_pump.h"
#include "tools/recorder/marker_code.h"
#include "tests/support/frame_marker.h"

namespace orvix {
namespace {

using test::RunningRecorder;
using test::TestOptions;
using test::UpperLeftMarker;

// Shows each picture on the display and notes the frame numbers it carried.
class CountingPresenter : public FramePresenter {
 public:
  explicit CountingPresenter(DisplayManager& display) : display_(display) {}
  void Present(const ComposedFrame& frame, const DateTimeRecord& shown) override {
    display_.Present(frame, shown);
    const auto marker = UpperLeftMarker(frame);
    std::lock_guard guard(lock_);
    ++shown_;
    if (!marker) {
      ++unreadable_;
      return;
    }
    if (!first_) first_ = marker->frame;
    last_ = marker->frame;
    width_ = frame.header.header.width;
  }
  struct Tally {
    int shown = 0, unreadable = 0, width = 0;
    std::optional<uint32_t> first;
    uint32_t last = 0;
  };
  Tally Get() const {
    std::lock_guard guard(lock_);
    return {shown_, unreadable_, width_, first_, last_};
  }

 private:
  DisplayPresenter display_;
  mutable std::mutex lock_;
  int shown_ = 0, unreadable_ = 0, width_ = 0;
  std::optional<uint32_t> first_;
  uint32_t last_ = 0;
};

struct StreamCase {
  const char* name;
  recorder::Scene scene;
  int width, height;
  double driftPpm;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class CameraStream : public testing::TestWithParam<StreamCase> {};

TEST_P(CameraStream, EveryPictureSentIsShown) {
  const StreamCase c = GetParam();
  auto options = TestOptions();
  options.scene = c.scene;
  options.width = c.width;
  options.height = c.height;
  options.clockDriftPpm = c.driftPpm;
  options.gopFrames = 30;
  RunningRecorder recorder(options);
  ASSERT_TRUE(recorder.listening());

  DisplayManager display;
  ASSERT_TRUE(display.Create(nullptr, {0, 0, 640, 480}));
  const uint8_t allFour[4] = {0, 1, 2, 3};
  display.SetLayout(2, allFour);
  CountingPresenter presenter(display);
  Session::Options sessionOptions;
  sessionOptions.presenter = &presenter;
  test::HeadlessViewer viewer(recorder.port(), sessionOptions);
  viewer.Connect();
  // Three seconds of stream.
  constexpr int kPictures = 90;
  const bool enough = PumpUntil([&] { return presenter.Get().shown >= kPictures; }, std::chrono::milliseconds(20000));
  viewer.control.Disconnect();
  ASSERT_TRUE(enough) << presenter.Get().shown << " pictures shown";

  const auto tally = presenter.Get();
  EXPECT_EQ(tally.width, c.width);
  EXPECT_EQ(tally.unreadable, 0);
  ASSERT_TRUE(tally.first);
  // The recorder numbers its pictures one by one: as many shown as were sent from the first
  // shown to the last, none missing and none twice.
  EXPECT_EQ(static_cast<uint32_t>(tally.shown), tally.last - *tally.first + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, CameraStream,
    testing::Values(StreamCase{"Camera1920x1080", recorder::Scene::kCamera, 1920, 1080, 0.0},
                    StreamCase{"CameraFastClock", recorder::Scene::kCamera, 704, 480, 100000.0},
                    StreamCase{"StillSlowClock", recorder::Scene::kStill, 704, 480, -100000.0}),
    [](const testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvix
