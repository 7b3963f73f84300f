// The real window while the recorder changes picture size mid-stream (704 x 480, 1920 x 1080,
// 352 x 240 and back): at every size a camera's own picture (what a snapshot saves) comes at
// the new size with the right camera in it and the four panes show cameras 1 to 4; where the
// panes show the cameras' markers large enough to read, they and the stamp drawn with the
// picture (the moment painted into it) are read back too.

#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "ui/status_texts.h"
#include "tests/viewer/viewer_fixture.h"
#include "tools/recorder/recorder_time.h"
#include "wire/packed_date_time.h"

namespace orvix::test {
namespace {

using std::chrono::milliseconds;

std::string TimeText(const DateTimeRecord& t) {
  char text[48];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

std::optional<recorder::MarkerPayload> CameraMarker(const QImage& camera) {
  return recorder::ReadMarker([&](int x, int y) {
    if (x < 0 || y < 0 || x >= camera.width() || y >= camera.height()) return 0;
    return qGray(camera.pixel(x, y));
  });
}

class PictureSizeTest : public ViewerTest {};

TEST_F(PictureSizeTest, PanesStampAndCameraPicturesFollowEachSize) {
  recorder::RecorderOptions o = Recorder16();
  o.faults.formatSteps = {{1920, 1080, "baseline"}, {352, 240, "baseline"}, {704, 480, "baseline"}};
  o.faults.formatStepGroups = 3;  // a second of pictures at each size
  StartViewer(o);
  ConnectWith("1234");
  ASSERT_EQ(Status(), status::kConnectionSuccess);
  ASSERT_TRUE(WaitForPictures(3));

  DisplayManager& display = view().display();
  const std::set<std::string> sizes = {"704x480", "1920x1080", "352x240"};
  std::map<std::string, int> goodLooks;  // per size: looks where everything read right
  std::map<std::string, int> looks;
  auto enough = [&] {
    for (const std::string& size : sizes) {
      if (goodLooks[size] < 3) return false;
    }
    return true;
  };
  PumpUntil(
      [&] {
        // One picture, the stamp drawn with it and the size it was made at, all from one
        // frame: the look counts only when no other frame came in between.
        const BitmapInfo before = display.FrameHeader();
        const DisplayManager::StampedPicture shot = display.StampedSnapshot();
        const BitmapInfo after = display.FrameHeader();
        const int width = before.header.width, height = before.header.height;
        if (width != after.header.width || height != after.header.height || !shot.stamp) return enough();
        const std::string size = SizeText(width, height);
        ++looks[size];
        bool good = true;
        // A camera's own picture, as a snapshot saves it, at the stream's resolution.
        QImage cameras[4];
        for (int channel = 0; channel < 4; ++channel) {
          cameras[channel] = display.CameraPicture(channel);
          const std::string cameraSize = SizeText(2 * cameras[channel].width(), 2 * cameras[channel].height());
          EXPECT_TRUE(sizes.count(cameraSize)) << cameraSize;
          const auto marker = CameraMarker(cameras[channel]);
          good = good && marker && marker->channel == static_cast<uint32_t>(channel + 1);
          EXPECT_TRUE(marker) << cameraSize << ", camera " << channel;
          if (marker) {
            EXPECT_EQ(marker->channel, static_cast<uint32_t>(channel + 1)) << cameraSize;
          }
        }
        for (int slot = 0; slot < 4; ++slot) {
          // Each pane has its camera's colour (the same at every size), right of the number.
          const QRgb pane = shot.picture.pixel((slot % 2) * 320 + 300, (slot / 2) * 240 + 120);
          const QRgb camera = cameras[slot].pixel(cameras[slot].width() * 15 / 16, cameras[slot].height() / 2);
          const bool sameColour = std::abs(qRed(pane) - qRed(camera)) <= 16 &&
                                  std::abs(qGreen(pane) - qGreen(camera)) <= 16 &&
                                  std::abs(qBlue(pane) - qBlue(camera)) <= 16;
          good = good && sameColour;
          EXPECT_TRUE(sameColour) << size << ", pane " << slot << ": " << std::hex << pane << " against " << camera;
          // The marker and the stamp where a pane shows the marker large enough to read: the
          // four panes squeeze a 1920 x 1080 picture's marker to two pixels a block.
          if (width > 704) continue;
          const auto marker = DisplayPaneMarker(shot.picture, 2, slot, width / 2, height / 2);
          good = good && marker && marker->channel == static_cast<uint32_t>(slot + 1);
          EXPECT_TRUE(marker) << size << ", pane " << slot;
          if (!marker) continue;
          EXPECT_EQ(marker->channel, static_cast<uint32_t>(slot + 1)) << size << ", pane " << slot;
          if (slot == 0) {
            DateTimeRecord painted{};
            const recorder::PackedMoment at = recorder::PackSeconds(marker->seconds);
            UnpackDateTime(at.date, at.time, painted);
            const std::string expected = TimeText(view().session().clock().ToShownTime(painted));
            good = good && TimeText(*shot.stamp) == expected;
            EXPECT_EQ(TimeText(*shot.stamp), expected) << size << ", picture " << marker->frame;
          }
        }
        if (good) ++goodLooks[size];
        return enough();
      },
      milliseconds(20000));
  for (const std::string& size : sizes) {
    EXPECT_GE(goodLooks[size], 3) << size << ": " << looks[size] << " looks";
  }
  EXPECT_EQ(display.LastRefusal(), "");
  EXPECT_EQ(Status(), status::kConnectionSuccess);
}

}  // namespace
}  // namespace orvix::test
