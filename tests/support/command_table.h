#pragma once
// The command table: which requests each command puts on the wire, walked in order through
// four connections, from the login chain through live, search, playback and back, to
// Disconnect in each mode and Exit. The same rows run through the real form (a click on each
// control) and against the recorder control without a window, read back from the recorder
// simulator's request log; each runner says how it gives a step, and a step that exists only
// on the form (the split buttons, a disabled control) is passed over by the control's runner.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/request_log.h"
#include "tools/headless/event_pump.h"
#include "wire/packed_date_time.h"

namespace orvix::test {

enum class CommandStep {
  kConnect,             // log in and wait for live pictures
  kGroupOfChannel7,     // live: the group of channel 7 (group 1)
  kChannel6,            // live: the same group again
  kSplit1,              // the form's own layout: nothing is sent
  kSplit4,
  kFreeze,
  kUnfreeze,
  kSearch,              // search mode, waited for
  kFreezeUnfreezeDisabled,  // both clicked in search mode, where the form has them off
  kSearchTime,          // search the moment the form shows, waited for until found
  kPlay,                // play from what was found
  kGroupOfChannel1,     // playing: group 0, once a few pictures came
  kChannel2,            // playing: the same group again
  kPause,
  kResume,              // Play after Pause, once the pictures stood still
  kStepForward,         // playing: the next picture (the . key), which pauses
  kFaster,              // playing: one speed faster (the ] key)
  kRealTime,            // playing: back to real time (the Backspace key)
  kSliderAtHalf,        // playing: a search at the recording's middle, waited for
  kFreezeInPlayback,    // the commands given in playback although the form has them off
  kUnfreezeInPlayback,
  kLive,
  kDisconnect,
  kDisconnectWhilePlaying,  // once a few pictures came
  kExit,
};

// Where a command's requests end in the log.
enum class Span {
  kLinked,      // between a fence sent before the command and one sent after it
  kConnecting,  // from the log's end before Connect to a fence sent once logged in
  kClosing,     // from a fence before the command to the recorder's note that the client closed
};

struct CommandRow {
  const char* command;
  CommandStep step;
  std::vector<std::string> expected;  // "{at}" stands for the moment the row searched for or played from
  Span span = Span::kLinked;
  bool playing = false;  // the decode thread's go-aheads may interleave: left out
  bool resumes = false;  // its own go-ahead comes first; the key frames' after it are left out
};

inline const std::vector<CommandRow>& CommandTable() {
  using S = CommandStep;
  static const std::vector<std::string> loginChain = {"REQ_LOGIN password_length=4 user=admin", "REQ_TIME_INFO",
                                                      "REQ_DEVICE_INFO", "REQ_LIVE_START group=0"};
  static const std::vector<std::string> searchAt = {"REQ_PLAY_STOP", "REQ_SEARCH_TIME at={at}"};
  static const std::vector<CommandRow> rows = {
      {"Connect: the login chain", S::kConnect, loginChain, Span::kConnecting},
      {"channel 7, live: its group", S::kGroupOfChannel7, {"REQ_LIVE_START group=1"}},
      {"channel 6, live: the same group", S::kChannel6, {}},
      {"split 1", S::kSplit1, {}},
      {"split 4", S::kSplit4, {}},
      {"Freeze, live", S::kFreeze, {"REQ_LIVE_STOP"}},
      {"Unfreeze, frozen", S::kUnfreeze, {"REQ_LIVE_START group=1"}},
      {"Unfreeze, live: the same group again", S::kUnfreeze, {"REQ_LIVE_START group=1"}},
      {"Search", S::kSearch, {"REQ_LIVE_STOP"}},
      {"Freeze and Unfreeze in search mode: disabled", S::kFreezeUnfreezeDisabled, {}},
      {"Search Time", S::kSearchTime, searchAt},
      // Playback starts at once: the first key frame's go-ahead may reach the recorder before
      // the closing fence (go-aheads have a test of their own).
      {"Play after a result: one play start", S::kPlay, {"REQ_PLAY_START at={at} group=1"}, Span::kLinked, true},
      {"channel 1, playing: its group", S::kGroupOfChannel1, {"REQ_PLAY_CHANNEL group=0"}, Span::kLinked, true},
      {"channel 2, playing: the same group", S::kChannel2, {}, Span::kLinked, true},
      {"Pause", S::kPause, {}, Span::kLinked, true},
      // Playback goes on at once: the next key frame's go-ahead may come before the fence.
      {"Play after Pause: one go-ahead, no play start", S::kResume, {RequestLogCutter::kGoAheadText}, Span::kLinked,
       false, true},
      // A step holds the picture shown: nothing is asked of the recorder.
      {". playing: pauses on the next picture, nothing sent", S::kStepForward, {}, Span::kLinked, true},
      {"Play after a step: one go-ahead", S::kResume, {RequestLogCutter::kGoAheadText}, Span::kLinked, false, true},
      // The speed is the client's pacing alone: only the go-aheads come faster.
      {"] playing: 2x, nothing sent", S::kFaster, {}, Span::kLinked, true},
      {"slider released, playing at 2x", S::kSliderAtHalf, searchAt, Span::kLinked, true},
      {"Backspace playing: real time, nothing sent", S::kRealTime, {}, Span::kLinked, true},
      {"Freeze given in playback", S::kFreezeInPlayback, {"REQ_PLAY_STOP"}, Span::kLinked, true},
      {"Unfreeze given in playback", S::kUnfreezeInPlayback, {}, Span::kLinked, true},
      {"Live from playback", S::kLive, {"REQ_PLAY_STOP", "REQ_LIVE_START group=0"}, Span::kLinked, true},
      {"Disconnect, live", S::kDisconnect, {"REQ_LIVE_STOP"}, Span::kClosing},

      {"Connect again", S::kConnect, loginChain, Span::kConnecting},
      {"Search", S::kSearch, {"REQ_LIVE_STOP"}},
      {"Live from search, nothing played", S::kLive, {"REQ_LIVE_START group=0"}},
      {"Search", S::kSearch, {"REQ_LIVE_STOP"}},
      {"Disconnect, search mode before playback", S::kDisconnect, {"REQ_LIVE_STOP"}, Span::kClosing},

      {"Connect a third time", S::kConnect, loginChain, Span::kConnecting},
      {"Search", S::kSearch, {"REQ_LIVE_STOP"}},
      {"Search Time", S::kSearchTime, searchAt},
      {"Play", S::kPlay, {"REQ_PLAY_START at={at} group=0"}, Span::kLinked, true},
      {"Disconnect, playing", S::kDisconnectWhilePlaying, {"REQ_PLAY_STOP"}, Span::kClosing, true},

      {"Connect a fourth time", S::kConnect, loginChain, Span::kConnecting},
      {"Exit", S::kExit, {"REQ_LIVE_STOP"}, Span::kClosing},
  };
  return rows;
}

// A moment as the request log writes it.
inline std::string AtText(uint32_t date, uint32_t time) {
  DateTimeRecord r{};
  UnpackDateTime(date, time, r);
  char s[40];
  std::snprintf(s, sizeof s, "%04u-%02u-%02u %02u:%02u:%02u", r.year, r.month, r.day, r.hour, r.minute, r.second);
  return s;
}

// Walks the table: `give` gives a row's step (and waits for what the step says it waits for);
// `passOver` names the steps its runner does not have; `at` is the moment the last searching or
// playing step used, as AtText writes it.
inline void WalkCommandTable(RequestLogCutter& log, const std::function<void(CommandStep)>& give,
                             const std::string& at, const std::function<bool(CommandStep)>& passOver = {}) {
  using std::chrono::milliseconds;
  for (const CommandRow& row : CommandTable()) {
    SCOPED_TRACE(row.command);
    if (passOver && passOver(row.step)) continue;
    long start = 0;
    if (row.span == Span::kConnecting) {
      start = static_cast<long>(log.Log().size());  // no link yet: nothing is on its way
    } else {
      start = log.Fence();
      ASSERT_GE(start, 0) << "the fence before the command never arrived";
      ++start;
    }
    const long closedBefore = CountLines(log.Log(), "client_closed");
    give(row.step);
    if (::testing::Test::HasFatalFailure()) return;
    long end = -1;
    if (row.span == Span::kClosing) {
      PumpUntil([&] { return CountLines(log.Log(), "client_closed") > closedBefore; }, milliseconds(10000));
      end = FindLine(log.Log(), "client_closed", start);
    } else {
      end = log.Fence();
    }
    ASSERT_GE(end, 0) << "the end of the command's requests never arrived";
    std::vector<std::string> sent;
    bool goAheadSeen = false;
    for (std::string& text : log.RequestsBetween(start, end)) {
      if (text == RequestLogCutter::kGoAheadText) {
        if (row.playing || (row.resumes && goAheadSeen)) continue;
        goAheadSeen = true;
      }
      sent.push_back(std::move(text));
    }
    std::vector<std::string> expected = row.expected;
    for (std::string& e : expected) {
      if (const size_t p = e.find("{at}"); p != std::string::npos) e.replace(p, 4, at);
    }
    EXPECT_EQ(sent, expected);
  }
}

}  // namespace orvix::test
