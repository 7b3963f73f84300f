// The events scene as the viewer decodes it: playback of a moment inside a motion event shows
// the object where the script has it at that moment, whichever second playback started from.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "wire/message_ids.h"
#include "wire/packed_date_time.h"
#include "wire/response_bodies.h"
#include "tests/tools/support/camera_texts.h"
#include "tests/tools/support/running_recorder.h"
#include "tests/tools/support/stream_capture.h"
#include "tools/recorder/events_file.h"
#include "tools/recorder/recorder_time.h"

namespace orvix::test {
namespace {

using namespace std::chrono_literals;
using recorder::MotionEvent;
using recorder::PixelBox;

constexpr int kCameraWidth = 352, kCameraHeight = 240;

// Mean blue, green and red of camera `slot` over `box`, leaving out `hole` (an empty hole
// leaves out nothing).
std::array<double, 3> MeanColour(const ClientFrame& f, int slot, const PixelBox& box, const PixelBox& hole = {}) {
  std::array<double, 3> sum{};
  int count = 0;
  const int x0 = (slot & 1) * f.width / 2, y0 = (slot >> 1) * f.height / 2;
  for (int y = std::max(0, box.y); y < std::min(kCameraHeight, box.y + box.height); ++y) {
    for (int x = std::max(0, box.x); x < std::min(kCameraWidth, box.x + box.width); ++x) {
      if (x >= hole.x && x < hole.x + hole.width && y >= hole.y && y < hole.y + hole.height) continue;
      const uint8_t* p = f.At(x0 + x, y0 + y);
      for (int k = 0; k < 3; ++k) sum[k] += p[k];
      ++count;
    }
  }
  for (double& v : sum) v /= std::max(1, count);
  return sum;
}

// How far the middle of `b` differs in colour from a band around it: large where an object
// of another colour fills the box, small over the background alone.
double ObjectContrast(const ClientFrame& f, int slot, const PixelBox& b) {
  const PixelBox middle{b.x + b.width / 4, b.y + b.height / 4, b.width / 2, b.height / 2};
  const PixelBox around{b.x - 10, b.y - 10, b.width + 20, b.height + 20};
  const PixelBox grown{b.x - 3, b.y - 3, b.width + 6, b.height + 6};
  const auto inside = MeanColour(f, slot, middle), outside = MeanColour(f, slot, around, grown);
  double distance = 0;
  for (int k = 0; k < 3; ++k) distance += std::abs(inside[k] - outside[k]);
  return distance;
}

// A second well inside an event whose object is then large, wholly in view and clear of the
// camera's texts, for a few seconds either side.
std::optional<std::pair<MotionEvent, int64_t>> WellShownMoment(const std::vector<MotionEvent>& events) {
  for (const MotionEvent& e : events) {
    for (int64_t s = e.startMs / 1000 + 4; (s + 2) * 1000 < e.endMs; ++s) {
      const PixelBox b = recorder::EventBoxAt(e, s * 1000, kCameraWidth, kCameraHeight);
      const PixelBox around{b.x - 12, b.y - 12, b.width + 24, b.height + 24};
      if (b.width >= 28 && b.height >= 28 && around.x >= 0 && around.y >= 0 && around.x + around.width <= kCameraWidth &&
          around.y + around.height <= kCameraHeight && ClearOfCameraTexts(around, kCameraWidth, kCameraHeight)) {
        return std::make_pair(e, s);
      }
    }
  }
  return std::nullopt;
}

TEST(EventsScene, PlaybackShowsTheObjectWhereTheScriptHasItFromAnyStart) {
  auto options = TestOptions();
  options.scene = recorder::Scene::kEvents;
  options.width = 2 * kCameraWidth;
  options.height = 2 * kCameraHeight;
  options.clockStart = recorder::ParseMoment("2026-01-10T12:00:00");
  RunningRecorder recorder(options);
  const auto chosen = WellShownMoment(recorder::RecordedEvents(recorder.events(), recorder.recording()));
  ASSERT_TRUE(chosen);
  const auto& [event, second] = *chosen;
  const int group = static_cast<int>(event.channel - 1) / 4;
  const int slot = static_cast<int>(event.channel - 1) % 4;

  // Playback from the moment itself and from three seconds before it: the pictures of that
  // second show the object at its place, and stand out as it does.
  for (int64_t from : {second, second - 3}) {
    SCOPED_TRACE(from == second ? "from the moment" : "from three seconds before");
    RecorderClient client;
    ASSERT_TRUE(client.Connect(recorder.port()));
    ASSERT_TRUE(client.LogIn());
    const auto at = recorder::PackSeconds(from);
    ASSERT_TRUE(client.Send(BuildPlayStartRequest(SearchResult{at.date, at.time, 0, 0}, group)));
    ASSERT_TRUE(client.ReadUntil(ACK));
    ClientDecoder decoder;
    const Capture c = CaptureStream(client, decoder, 130, 2000ms, [&] { client.Send(BuildGoAheadAck()); });
    int seen = 0;
    for (size_t i = 0; i < c.video.size(); ++i) {
      if (!c.video[i].frame) continue;
      const auto marker = c.video[i].frame->QuadrantMarker(slot);
      ASSERT_TRUE(marker);
      if (marker->seconds != static_cast<uint32_t>(second)) continue;
      // Playback's own clock: 90 kHz ticks from the second it started at.
      const int64_t ticks = static_cast<int64_t>(i) * 3003;
      const int64_t ms = from * 1000 + ticks / 90000 * 1000 + ticks % 90000 / 90;
      const PixelBox place = recorder::EventBoxAt(event, ms, kCameraWidth, kCameraHeight);
      EXPECT_GT(ObjectContrast(*c.video[i].frame, slot, place), 150) << "picture " << i;
      // Half its size to the side, the object's edge cuts through the band, which no longer
      // differs from the middle as much, or the object is not there at all.
      const PixelBox beside{place.x + place.width / 2 + 8, place.y, place.width, place.height};
      if (beside.x + beside.width + 12 <= kCameraWidth && ClearOfCameraTexts(beside, kCameraWidth, kCameraHeight)) {
        EXPECT_LT(ObjectContrast(*c.video[i].frame, slot, beside), ObjectContrast(*c.video[i].frame, slot, place));
      }
      ++seen;
    }
    EXPECT_GE(seen, 25);
  }
}

}  // namespace
}  // namespace orvix::test
