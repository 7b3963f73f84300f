// The camera scene as the viewer decodes it: every camera keeps its marker and its large
// number readable through texture, moving objects, changing light, noise and a capped bit
// rate; the pictures move from one to the next; the stream keeps to a recorder's rate.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "wire/message_ids.h"
#include "tests/tools/support/running_recorder.h"
#include "tests/tools/support/stream_capture.h"
#include "tools/recorder/digit_font.h"
#include "tools/recorder/picture_painter.h"
#include "tools/recorder/stream_producer.h"

namespace orvix::test {
namespace {

// The two-digit number of quadrant `slot`, read dot by dot against the font; nothing unless
// every dot of both digits matches one glyph. The digits are white; a bright camera colour
// comes close to 200 but stays under it.
std::optional<int> ReadChannelNumber(const ClientFrame& f, int slot) {
  const auto place = recorder::ChannelNumberPlacement(f.width / 2, f.height / 2);
  int number = 0;
  for (int d = 0; d < 2; ++d) {
    std::optional<int> digit;
    for (char g = '0'; g <= '9' && !digit; ++g) {
      const uint8_t* rows = recorder::GlyphRows(g);
      bool all = true;
      for (int r = 0; r < recorder::kGlyphHeight && all; ++r) {
        for (int k = 0; k < recorder::kGlyphWidth && all; ++k) {
          const int x = place.left + (d * (recorder::kGlyphWidth + 1) + k) * place.dot + place.dot / 2;
          const int y = place.top + r * place.dot + place.dot / 2;
          all = (f.QuadrantBrightness(slot, x, y) > 200) == ((rows[r] & (0x10 >> k)) != 0);
        }
      }
      if (all) digit = g - '0';
    }
    if (!digit) return std::nullopt;
    number = number * 10 + *digit;
  }
  return number;
}

// Pixels of quadrant `slot` that changed by more than sensor noise and light ever change one.
int MovedPixels(const ClientFrame& a, const ClientFrame& b, int slot) {
  int moved = 0;
  for (int y = 0; y < a.height / 2; ++y) {
    for (int x = 0; x < a.width / 2; ++x) moved += std::abs(a.QuadrantBrightness(slot, x, y) - b.QuadrantBrightness(slot, x, y)) > 60;
  }
  return moved;
}

struct SceneCase {
  const char* name;
  recorder::Scene scene;
  bool pal;
  int group;
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }

class SceneContent : public testing::TestWithParam<SceneCase> {};

TEST_P(SceneContent, CamerasStayReadableAndTheCameraSceneMovesAtARecordersRate) {
  const SceneCase c = GetParam();
  auto options = TestOptions();
  options.scene = c.scene;
  options.pal = c.pal;
  RunningRecorder recorder(options);
  RecorderClient client;
  ASSERT_TRUE(client.Connect(recorder.port()));
  ASSERT_TRUE(client.LogIn());
  ASSERT_TRUE(client.Send(BuildLiveStartRequest(c.group)));
  ClientDecoder decoder;
  constexpr size_t kPictures = 60;
  const Capture capture = CaptureStream(client, decoder, kPictures);
  ASSERT_EQ(capture.video.size(), kPictures);

  size_t videoBytes = 0;
  for (size_t i = 0; i < capture.video.size(); ++i) {
    const CapturedRecord& r = capture.video[i];
    videoBytes += r.message.body.size();
    ASSERT_TRUE(r.frame) << "picture " << i;
    for (int slot = 0; slot < 4; ++slot) {
      const uint32_t channel = static_cast<uint32_t>(4 * c.group + slot + 1);
      const auto marker = r.frame->QuadrantMarker(slot);
      ASSERT_TRUE(marker) << "picture " << i << ", quadrant " << slot;
      EXPECT_EQ(marker->channel, channel);
      EXPECT_EQ(marker->frame, capture.video[0].frame->QuadrantMarker(0)->frame + i);
      EXPECT_EQ(ReadChannelNumber(*r.frame, slot), static_cast<int>(channel)) << "picture " << i << ", quadrant " << slot;
    }
  }
  if (c.scene != recorder::Scene::kCamera) return;

  // Objects move in every camera: between neighbouring pictures some hundreds of pixels change
  // by far more than noise does.
  for (size_t i = 1; i < capture.video.size(); i += 7) {
    for (int slot = 0; slot < 4; ++slot) {
      EXPECT_GT(MovedPixels(*capture.video[i - 1].frame, *capture.video[i].frame, slot), 100)
          << "pictures " << i - 1 << " and " << i << ", quadrant " << slot;
    }
  }
  // About 2 Mbit/s for 704x480, more for the larger PAL picture; the rate control holds it
  // within a band even with a key frame every ten pictures.
  const double framesPerSecond = c.pal ? 25.0 : 30000.0 / 1001.0;
  const double bitRate = 8.0 * static_cast<double>(videoBytes) / kPictures * framesPerSecond;
  const double goal = static_cast<double>(recorder::CameraBitRate(704, c.pal ? 576 : 480));
  EXPECT_GT(bitRate, 0.6 * goal);
  EXPECT_LT(bitRate, 1.5 * goal);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneContent,
                         testing::Values(SceneCase{"StillNtsc", recorder::Scene::kStill, false, 0},
                                         SceneCase{"CameraNtsc", recorder::Scene::kCamera, false, 0},
                                         SceneCase{"CameraPalGroup3", recorder::Scene::kCamera, true, 2}),
                         [](const testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvix::test
