// The events scene's script and its ground-truth file: the same options give the same events,
// an object's place follows from the camera and the moment alone, the events keep the
// density, lengths and sizes they promise and stay clear of the recording's edges, and the
// file says exactly what the script paints.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/support/camera_texts.h"
#include "tools/recorder/events_file.h"
#include "tools/recorder/motion_events.h"
#include "tools/recorder/picture_painter.h"
#include "tools/recorder/recorder_time.h"
#include "tools/recorder/recording.h"

namespace orvix::recorder {
namespace {

constexpr int64_t kClock = 1768046400;  // 2026-01-10 12:00:00
// Each camera is a quarter of the 2x2 picture; EventBoxAt scales event points, which run from 0 to
// 1000 on each axis, into pixels of this size.
constexpr int kCameraWidth = 352, kCameraHeight = 240;

// Two days of seconds from kClock, long enough for the density counts below.
Recording TwoDays() { return Recording(kClock, 2 * 86400, 60); }

TEST(MotionEventScript, SameOptionsGiveTheSameEventsAndEachMomentOneAnswer) {
  const Recording recording = TwoDays();
  const auto a = RecordedEvents(MotionEventScript::ForRecording(recording, 16), recording);
  const auto b = RecordedEvents(MotionEventScript::ForRecording(recording, 16), recording);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].channel, b[i].channel);
    EXPECT_EQ(a[i].startMs, b[i].startMs);
    EXPECT_EQ(a[i].endMs, b[i].endMs);
  }
  // A script of another recording agrees wherever both are clear of their edges: an event
  // belongs to the time line, not to when the program started.
  const Recording later(kClock + 7200, 2 * 86400, 60);
  const auto other = MotionEventScript::ForRecording(later, 16);
  int agreed = 0;
  for (const MotionEvent& e : a) {
    // EventAt gives the event of that camera running at that millisecond, if any; events near the
    // later recording's edges find none and are skipped, not counted as disagreement.
    const auto same = other.EventAt(e.channel, e.startMs);
    if (!same) continue;
    EXPECT_EQ(same->endMs, e.endMs);
    EXPECT_EQ(same->from.x, e.from.x);
    EXPECT_EQ(same->to.y, e.to.y);
    ++agreed;
  }
  // For example, with 14000 events more than 12600 must match; the rest may fall in the later
  // recording's quiet margins.
  EXPECT_GT(agreed, static_cast<int>(a.size()) * 9 / 10);
}

TEST(MotionEventScript, EventsKeepTheirDensityLengthsSizesAndVariety) {
  const Recording recording = TwoDays();
  const auto script = MotionEventScript::ForRecording(recording, 16);
  const auto events = RecordedEvents(script, recording);
  std::map<uint32_t, std::vector<MotionEvent>> byCamera;
  std::set<std::string> ways;
  for (const MotionEvent& e : events) {
    byCamera[e.channel].push_back(e);
    EXPECT_GE(e.endMs - e.startMs, 4000);
    EXPECT_LE(e.endMs - e.startMs, 20000);
    // Width at the start must lie between 3% and 15% of the camera, one pixel either way: with 352
    // pixels, from 9 to 53.
    const PixelBox whole = EventBoxAt(e, e.startMs, kCameraWidth, kCameraHeight);
    EXPECT_GE(whole.width, kCameraWidth * 3 / 100 - 1);
    EXPECT_LE(whole.width, kCameraWidth * 15 / 100 + 1);
    // A point on the 0 or 1000 border means the object enters or leaves across the picture edge;
    // any other point means it appears or vanishes in place.
    auto edge = [](const EventPoint& p) { return p.x == 0 || p.x == 1000 || p.y == 0 || p.y == 1000; };
    ways.insert(std::string(edge(e.from) ? "edge" : "inside") + "-" + (edge(e.to) ? "edge" : "inside"));
  }
  EXPECT_EQ(ways.size(), 4u) << "enters or appears, leaves or vanishes, in every combination";
  ASSERT_EQ(byCamera.size(), 16u);
  for (const auto& [camera, list] : byCamera) {
    // About one every three minutes over two days, less the quiet margins and the gap.
    EXPECT_GT(list.size(), 800u) << "camera " << camera;
    EXPECT_LT(list.size(), 1000u) << "camera " << camera;
    // Strictly greater: one camera's events never touch or overlap.
    for (size_t i = 1; i < list.size(); ++i) EXPECT_GT(list[i].startMs, list[i - 1].endMs) << "camera " << camera;
  }
  // Some moments show two cameras' events at once.
  int together = 0;
  // Counts neighbouring events in the list, from any cameras, whose times overlap.
  for (size_t i = 1; i < events.size(); ++i) together += events[i].startMs < events[i - 1].endMs;
  EXPECT_GT(together, 100);
}

TEST(MotionEventScript, NothingHappensNearTheRecordingsEdges) {
  const Recording recording = TwoDays();
  const auto script = MotionEventScript::ForRecording(recording, 16);
  for (int64_t edge : {recording.First(), recording.GapStart(), recording.GapEnd(), recording.EndAtStart()}) {
    // Thirty seconds either side of each edge in 100 ms steps: 601 moments per camera and edge,
    // all of which must be empty.
    for (int64_t ms = (edge - 30) * 1000; ms <= (edge + 30) * 1000; ms += 100) {
      for (uint32_t camera = 1; camera <= 16; ++camera) {
        ASSERT_FALSE(script.EventAt(camera, ms)) << "camera " << camera << " at " << ms - edge * 1000 << " ms";
      }
    }
  }
  for (const MotionEvent& e : RecordedEvents(script, recording)) {
    // An event may not straddle the gap: it ends by its start or begins at or after its end.
    const bool before = e.endMs <= recording.GapStart() * 1000;
    const bool after = e.startMs >= recording.GapEnd() * 1000;
    EXPECT_TRUE(before || after) << "an event in the gap";
    EXPECT_GE(e.startMs, recording.First() * 1000);
    EXPECT_LE(e.endMs, recording.EndAtStart() * 1000);
  }
}

// Where the object's colour shows in camera `slot` of a plain 2x2 picture: the box around the
// pixels whose chroma is the object's (the channel colour's opposite hue).
PixelBox PaintedObject(const std::vector<uint8_t>& frame, int width, int height, int slot, Yuv colour) {
  // The frame is planar 4:2:0: a full-size luma plane, then U and V planes of a quarter each; w
  // and h are one camera's luma size.
  const int w = width / 2, h = height / 2;
  const uint8_t* u = frame.data() + width * height;
  const uint8_t* v = u + width * height / 4;
  // The camera's corner in chroma units, half the luma position: slot 3 of a 704x480 picture
  // starts at chroma column 88, row 60.
  const int cx0 = (slot & 1) * w / 2, cy0 = (slot >> 1) * h / 2;
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h / 2; ++y) {
    for (int x = 0; x < w / 2; ++x) {
      const int at = (cy0 + y) * (width / 2) + cx0 + x;
      // The object's chroma is 256 minus the channel colour's, wrapped to a byte: u of 100 gives
      // 156.
      if (u[at] != static_cast<uint8_t>(256 - colour.u) || v[at] != static_cast<uint8_t>(256 - colour.v)) continue;
      // Each chroma sample covers two luma pixels, so the box is doubled back: matches at chroma
      // columns 10 to 14 give x 20 and width 10.
      x0 = std::min(x0, 2 * x), y0 = std::min(y0, 2 * y), x1 = std::max(x1, 2 * x + 2), y1 = std::max(y1, 2 * y + 2);
    }
  }
  // x1 stays -1 when no sample matched, and a default box is returned.
  return x1 < 0 ? PixelBox{} : PixelBox{x0, y0, x1 - x0, y1 - y0};
}

TEST(MotionEventScript, TheSameMomentPaintsTheObjectAtTheSamePlace) {
  const Recording recording = TwoDays();
  const auto script = MotionEventScript::ForRecording(recording, 16);
  const int width = 2 * kCameraWidth, height = 2 * kCameraHeight;
  std::vector<uint8_t> frame(static_cast<size_t>(width) * height * 3 / 2);
  PictureBuffer picture;
  // The planes point into frame, so PaintedObject reads exactly what PaintGroupPicture wrote.
  picture.planes[0] = frame.data();
  picture.planes[1] = frame.data() + width * height;
  picture.planes[2] = picture.planes[1] + width * height / 4;
  picture.strides[0] = width;
  picture.strides[1] = picture.strides[2] = width / 2;
  picture.width = width;
  picture.height = height;
  auto paint = [&](const MotionEvent& e, int64_t ms, uint32_t frameCount) {
    // Channel 7 is group 1 and slot 2; the moment goes in as whole seconds plus the leftover
    // milliseconds, so the object's place is sampled at millisecond precision.
    PaintGroupPicture(picture, PictureLayout::kPlain, static_cast<int>(e.channel - 1) / 4, frameCount,
                      static_cast<uint32_t>(ms / 1000), true, Scene::kEvents, &script, static_cast<uint32_t>(ms % 1000));
    return PaintedObject(frame, width, height, static_cast<int>(e.channel - 1) % 4, ChannelColour(e.channel));
  };
  const auto events = RecordedEvents(script, recording);
  int compared = 0;
  // Steps through about forty events spread over the whole list.
  for (size_t i = 0; i < events.size(); i += events.size() / 40) {
    const MotionEvent& e = events[i];
    for (int64_t ms : {e.startMs, (e.startMs + e.endMs) / 2, e.endMs - 1}) {
      // Another picture of the connection (other light, other grain), the same moment.
      const PixelBox first = paint(e, ms, 7);
      // Frame counts 7 and 4000 give other light and grain, yet the object's box must be
      // identical.
      const PixelBox again = paint(e, ms, 4000);
      const PixelBox expected = ClipToCamera(EventBoxAt(e, ms, kCameraWidth, kCameraHeight), kCameraWidth, kCameraHeight);
      EXPECT_EQ(again.x, first.x);
      EXPECT_EQ(again.y, first.y);
      EXPECT_EQ(again.width, first.width);
      EXPECT_EQ(again.height, first.height);
      // Only boxes ClearOfCameraTexts accepts are checked against the geometry; the repaint check
      // above applies to all.
      if (!test::ClearOfCameraTexts(expected, kCameraWidth, kCameraHeight)) continue;
      ++compared;
      // The chroma grid is two pixels wide: the painted box may round by one on each side.
      EXPECT_NEAR(first.x, expected.x, 1) << "event " << i << " at " << ms - e.startMs << " ms";
      EXPECT_NEAR(first.y, expected.y, 1);
      EXPECT_NEAR(first.width, expected.width, 2);
      EXPECT_NEAR(first.height, expected.height, 2);
    }
    // Just after the end the camera is quiet again.
    EXPECT_TRUE(paint(e, e.endMs, 7).empty());
  }
  // Enough sampled moments must pass the text check for the geometry comparison to mean something.
  EXPECT_GT(compared, 20);
}

struct FileEvent {
  uint32_t camera;
  std::string start, end;
  PixelBox box, startBox;
};

std::vector<FileEvent> ParseEventsFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  // The pattern fixes key order and spacing; an object written any other way is not matched and is
  // silently dropped, which the count check in the test then catches.
  const std::regex one(
      R"re(\{"camera": (\d+), "start": "([^"]+)", "end": "([^"]+)", "box": \{"x": (\d+), "y": (\d+), "width": (\d+), "height": (\d+)\}, "start_box": \{"x": (\d+), "y": (\d+), "width": (\d+), "height": (\d+)\}\})re");
  std::vector<FileEvent> events;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), one); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    auto n = [&](int i) { return std::stoi(m[i].str()); };
    events.push_back({static_cast<uint32_t>(n(1)), m[2].str(), m[3].str(), {n(4), n(5), n(6), n(7)}, {n(8), n(9), n(10), n(11)}});
  }
  // The file must be one array ending in a newline.
  EXPECT_EQ(text.front(), '[');
  EXPECT_EQ(text.substr(text.size() - 2), "]\n");
  return events;
}

// "YYYY-MM-DD HH:MM:SS.mmm" as milliseconds since 1970.
int64_t MillisOf(const std::string& shown) {
  const auto seconds = ParseMoment(shown.substr(0, 19));
  EXPECT_TRUE(seconds) << shown;
  // Index 19 is the dot; for example "…12:00:05.250" gives that second times 1000 plus 250. A
  // failed parse is reported and counts as second 0.
  return seconds.value_or(0) * 1000 + std::stoi(shown.substr(20));
}

TEST(EventsFile, SaysWhatTheScriptPaintsOnTheShownClock) {
  const Recording recording(kClock, 6 * 3600, 60);
  const auto script = MotionEventScript::ForRecording(recording, 8);
  RecorderOptions options;
  options.channels = 8;
  // 90 minutes is 5 400 000 ms added to each base time below.
  options.zoneMinutes = 90;  // shown time runs an hour and a half ahead of base time
  options.width = 2 * kCameraWidth;
  options.height = 2 * kCameraHeight;
  const std::string path = testing::TempDir() + "orvix-events.json";
  std::string error;
  ASSERT_TRUE(WriteEventsFile(path, script, recording, options, error)) << error;

  const auto expected = RecordedEvents(script, recording);
  const auto written = ParseEventsFile(path);
  ASSERT_EQ(written.size(), expected.size());
  ASSERT_GT(written.size(), 100u);
  for (size_t i = 0; i < written.size(); ++i) {
    const MotionEvent& e = expected[i];
    const FileEvent& f = written[i];
    EXPECT_EQ(f.camera, e.channel);
    EXPECT_EQ(MillisOf(f.start), e.startMs + 90 * 60000) << f.start;
    EXPECT_EQ(MillisOf(f.end), e.endMs + 90 * 60000) << f.end;
    // The file's box must equal SweptBox exactly, not merely contain the object.
    const PixelBox swept = SweptBox(e, kCameraWidth, kCameraHeight);
    EXPECT_EQ(f.box.x, swept.x);
    EXPECT_EQ(f.box.y, swept.y);
    EXPECT_EQ(f.box.width, swept.width);
    EXPECT_EQ(f.box.height, swept.height);
    // Every place of the object, clipped to the camera, lies within the file's box.
    for (int64_t ms = e.startMs; ms < e.endMs; ms += 250) {
      const PixelBox at = ClipToCamera(EventBoxAt(e, ms, kCameraWidth, kCameraHeight), kCameraWidth, kCameraHeight);
      ASSERT_FALSE(at.empty());
      EXPECT_GE(at.x, f.box.x);
      EXPECT_GE(at.y, f.box.y);
      EXPECT_LE(at.x + at.width, f.box.x + f.box.width);
      EXPECT_LE(at.y + at.height, f.box.y + f.box.height);
    }
    const PixelBox first = ClipToCamera(EventBoxAt(e, e.startMs, kCameraWidth, kCameraHeight), kCameraWidth, kCameraHeight);
    // Only x and width of the start box are compared.
    EXPECT_EQ(f.startBox.x, first.x);
    EXPECT_EQ(f.startBox.width, first.width);
  }
  std::remove(path.c_str());
}

TEST(EventsFile, AFileThatCannotBeWrittenIsReportedAndLeavesNothing) {
  const Recording recording(kClock, 3600, 60);
  const auto script = MotionEventScript::ForRecording(recording, 4);
  // The folder does not exist, so the write cannot succeed.
  const std::string path = testing::TempDir() + "no-such-folder/events.json";
  std::string error;
  EXPECT_FALSE(WriteEventsFile(path, script, recording, RecorderOptions{}, error));
  EXPECT_FALSE(error.empty());
  // A failed write must leave no file at path plus ".tmp" behind.
  EXPECT_FALSE(std::ifstream(path + ".tmp").good());
}

}  // namespace
}  // namespace orvix::recorder
