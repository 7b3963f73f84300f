// The form's enabled states after each command, from a live connection through search,
// playback and back, as one table; and the state labels' colours in the form's picture.

#include <QImage>

#include "ui/status_texts.h"
#include "tests/viewer/viewer_fixture.h"
#include "ui/bitmap_slider.h"
#include "ui/form_picture.h"

namespace orvix::test {
namespace {

using std::chrono::milliseconds;
using Ids = std::vector<int>;

// Returns every id from `from` through `to` inclusive, in ascending order. For example,
// Channels(5, 16) gives 12 ids, and `from` greater than `to` gives an empty list.
Ids Channels(int from, int to) {
  Ids ids;
  for (int n = from; n <= to; ++n) ids.push_back(n);
  return ids;
}

// Takes `a` by value and appends `b` to it, keeping both orders and any duplicates, so a constant
// list can be extended without changing it.
Ids Join(Ids a, const Ids& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Ids kDateEdits = {control::kYearEdit, control::kMonthEdit, control::kDayEdit,
                        control::kHourEdit, control::kMinuteEdit, control::kSecondEdit};
const Ids kSearchInputs = {control::kTimeUp, control::kTimeDown, control::kSearchTime};

// One row of the table: `command` names the row in failure traces. Controls in neither list are
// not checked for that row.
struct Step {
  const char* command;
  int id;  // 0: nothing clicked, only waited for
  Ids enabled;
  Ids disabled;
  int sliderActive;  // 1 active, 0 inactive, -1 not checked
};

TEST_F(ViewerTest, EnabledStatesAfterEachCommand) {
  StartViewer();
  ConnectWith("1234");
  ASSERT_EQ(Status(), status::kConnectionSuccess);
  // The first row clicks nothing, so every channel must already be enabled before the table
  // starts.
  ASSERT_TRUE(PumpUntil([&] { return Enabled(16); })) << "a 16-channel recorder enables every channel";

  // The rows run in order, and each row expects the form as the previous row left it. Moving,
  // dropping or inserting a row changes what the rows after it must list.
  const Step steps[] = {
      {"connected, live", 0,
       Join(Channels(1, 16), {control::kFreeze, control::kUnfreeze, control::kSearch, control::kDisconnect,
                              control::kExit, control::kSplit1, control::kSplit4}),
       Join(Join(kDateEdits, kSearchInputs), {control::kConnect, control::kLive, control::kPlay, control::kPause}),
       0},
      {"Freeze", control::kFreeze, Join(Channels(1, 4), {control::kFreeze, control::kUnfreeze, control::kSearch}),
       Channels(5, 16), 0},
      {"Unfreeze", control::kUnfreeze, Channels(1, 16), {control::kLive}, 0},
      {"Search", control::kSearch, Join(Join(kDateEdits, kSearchInputs), {control::kLive}),
       Join(Channels(1, 16), {control::kSearch, control::kFreeze, control::kUnfreeze, control::kPlay,
                              control::kPause}),
       1},
      {"Search Time, waiting", control::kSearchTime, {control::kLive},
       Join(kSearchInputs, {control::kPlay, control::kPause}), 0},
      {"the position found", 0, Join(kSearchInputs, {control::kPlay, control::kPause, control::kLive}), {}, 1},
      {"Play", control::kPlay, Join(Channels(1, 16), {control::kPause, control::kLive}),
       {control::kPlay, control::kSearch, control::kFreeze}, 1},
      {"Pause", control::kPause, Join(Channels(1, 4), {control::kPlay}), Channels(5, 16), -1},
      {"Live", control::kLive, Join(Channels(1, 16), {control::kFreeze, control::kUnfreeze, control::kSearch}),
       Join(Join(kDateEdits, kSearchInputs), {control::kLive, control::kPlay, control::kPause}), 0},
      {"Disconnect", control::kDisconnect, {control::kConnect}, kDateEdits, 0},
  };
  // The cast assumes the slider control is a BitmapSlider, because IsActive is read on it
  // directly.
  auto* slider = static_cast<BitmapSlider*>(view().Control(control::kSlider));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command);
    if (step.id != 0) Click(step.id);
    // Only this row waits, up to 10 s, for the search answer to give success and enable Play.
    // Every other row reads the states straight after its click.
    if (step.id == 0 && std::string(step.command) == "the position found") {
      ASSERT_TRUE(PumpUntil([&] { return Status() == status::kSuccess && Enabled(control::kPlay); }, milliseconds(10000)));
    }
    // Commands change the form at once; the states are read before any answer can arrive.
    for (int id : step.enabled) EXPECT_TRUE(Enabled(id)) << "control " << id << " should be enabled";
    for (int id : step.disabled) EXPECT_FALSE(Enabled(id)) << "control " << id << " should be disabled";
    // A value of -1 skips the slider check, as the Pause row does.
    if (step.sliderActive >= 0) {
      EXPECT_EQ(slider->IsActive(), step.sliderActive == 1);
    }
  }
}

// Counts the pixels of one colour inside a rectangle of the form's picture.
int CountColour(const QImage& picture, const QRect& area, QRgb colour) {
  // Both bounds are inclusive, because QRect's right() and bottom() are left+width-1 and
  // top+height-1. A 70x16 area covers 1120 pixels.
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    // Masking with 0xFFFFFF compares RGB only, so alpha never causes a mismatch. Each match adds
    // the bool as 1.
    for (int x = area.left(); x <= area.right(); ++x) n += (picture.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  }
  return n;
}

TEST_F(ViewerTest, FreezeLightsTheLeftLabelAndDimsTheRight) {
  StartViewer();
  ConnectWith("1234");
  const QRect left(686, 316, 70, 16), right(786, 316, 70, 16);  // the two state label areas
  QImage form = view().FormSnapshot();
  // Before Freeze, the left label holds no active-colour pixel at all. Lit means more than 20 of
  // the 1120 pixels.
  EXPECT_EQ(CountColour(form, left, kActiveStateColour), 0);
  EXPECT_GT(CountColour(form, right, kActiveStateColour), 20) << "live: UNFREEZE lit";
  Click(control::kFreeze);
  // The form is snapshotted again because the earlier picture was taken before the click.
  form = view().FormSnapshot();
  EXPECT_GT(CountColour(form, left, kActiveStateColour), 20) << "FREEZE lit";
  EXPECT_EQ(CountColour(form, right, kActiveStateColour), 0);
  EXPECT_GT(CountColour(form, right, kInactiveStateColour), 20) << "UNFREEZE dimmed";
}

}  // namespace
}  // namespace orvix::test
