// Playback against a recorder that sends nothing past the group it was last given the
// go-ahead for, with one key frame whose record sizes the viewer must refuse: the viewer still
// gives that key frame its go-ahead, so playback goes on past it.

#include <fstream>
#include <string>

#include "ui/status_texts.h"
#include "tests/viewer/viewer_fixture.h"

namespace orvix::test {
namespace {

using std::chrono::milliseconds;

size_t LinesWith(const std::string& path, const std::string& a, const std::string& b) {
  std::ifstream in(path);
  size_t n = 0;
  for (std::string line; std::getline(in, line);) {
    n += line.find(a) != std::string::npos && line.find(b) != std::string::npos;
  }
  return n;
}

TEST_F(ViewerTest, PlaybackGoesOnPastAKeyFrameWhoseRecordIsRefused) {
  recorder::RecorderOptions o = Recorder16();
  o.windowGops = 0;                 // one group per go-ahead, none ahead
  o.faults.badPlaybackKeyFrame = 3;  // the third group's key frame: boxSize 8
  const std::string log = settingsDir_.filePath("requests.jsonl").toStdString();
  o.logFile = log;
  StartViewer(o);
  ConnectWith("1234");
  ASSERT_EQ(Status(), status::kConnectionSuccess);
  ASSERT_TRUE(WaitForPictures(5));
  Click(control::kSearch);
  Click(control::kSearchTime);
  ASSERT_TRUE(PumpUntil([&] { return Enabled(control::kPlay); }, milliseconds(10000)));
  Click(control::kPlay);

  // Groups of ten pictures: the spoilt key frame opens the third, about 0.7 s in. Without
  // its go-ahead the recorder would send nothing after that group.
  ASSERT_TRUE(PumpUntil([&] { return view().session().decoder().Totals().goAheads >= 6; }, milliseconds(10000)))
      << view().session().decoder().Totals().goAheads << " go-aheads";
  EXPECT_EQ(LinesWith(log, "\"name\":\"fault_bad_key_frame\"", ""), 1u);
  const auto before = Marker(2, 0);
  ASSERT_TRUE(WaitForPictures(20));
  const auto after = Marker(2, 0);
  ASSERT_TRUE(before && after);
  EXPECT_TRUE(after->recorded);
  EXPECT_GT(after->frame, before->frame) << "the recorded pictures go on";
  // Every key frame met while playing, the spoilt one too, was answered with one go-ahead.
  EXPECT_TRUE(PumpUntil([&] {
    return LinesWith(log, "\"name\":\"ACK\"", "\"acked\":198") == view().session().decoder().Totals().goAheads;
  }));
}

}  // namespace
}  // namespace orvix::test
