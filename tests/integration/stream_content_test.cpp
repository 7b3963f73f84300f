// Streams whose content misbehaves, sent on demand by the recorder simulator: time stamps that
// jump back, jump forward by an hour or repeat. Whatever the stamps do, live pictures go on at
// the recorder's pace; no picture is held back for the length of a jump.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "link/status_texts.h"
#include "tests/support/headless_viewer.h"
#include "tests/tools/support/running_recorder.h"
#include "tools/headless/event_pump.h"

namespace orvix {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct StampRow {
  const char* name;
  int64_t jumpTicks;  // 90 kHz
};

const StampRow kStampRows[] = {
    {"JumpBackTenSeconds", -10 * 90000},
    {"JumpForwardAnHour", 3600LL * 90000},
    {"RepeatedStamp", -3003},
    {"JumpForwardTwoSeconds", 2 * 90000},
};

void PrintTo(const StampRow& row, std::ostream* out) { *out << row.name; }

class StampFaults : public testing::TestWithParam<StampRow> {};

TEST_P(StampFaults, LivePicturesGoOnAtTheRecordersPace) {
  const StampRow& row = GetParam();
  recorder::RecorderOptions o = test::TestOptions();
  o.gopFrames = 60;  // the jump falls in the middle of a group, far from the next key frame
  o.faults.stampJumpAfterPictures = 15;
  o.faults.stampJumpTicks = row.jumpTicks;
  test::RunningRecorder recorder(o);
  ASSERT_TRUE(recorder.listening());
  test::HeadlessViewer v(recorder.port());
  v.connection.Connect();
  ASSERT_TRUE(PumpUntil([&] { return v.decode.Totals().pictures >= 16; }, milliseconds(10000)));

  // Two seconds after the jump: about sixty pictures at 29.97 a second, none held back for
  // the jump (a wait for the jumped time would show none for the rest of the group).
  const Clock::time_point start = Clock::now();
  const uint64_t from = v.decode.Totals().pictures;
  PumpFor(milliseconds(2000));
  const uint64_t shown = v.decode.Totals().pictures - from;
  std::printf("[stamps] %-22s %llu pictures in %.2f s after the jump\n", row.name,
              static_cast<unsigned long long>(shown), std::chrono::duration<double>(Clock::now() - start).count());
  EXPECT_GE(shown, 45u);
  EXPECT_LE(shown, 75u) << "pictures raced ahead of the recorder's pace";
  EXPECT_EQ(v.view.Status(), status::kConnectionSuccess);
  v.connection.Disconnect();
  EXPECT_TRUE(PumpUntil([&] { return !v.connection.IsResetting() && !v.connection.HasWorkers(); }));
}

INSTANTIATE_TEST_SUITE_P(Rows, StampFaults, testing::ValuesIn(kStampRows),
                         [](const testing::TestParamInfo<StampRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvix
