#pragma once
// Keeps pictures at the recorder's time-stamp pace rather than the network's arrival times.
// After a key frame is decoded the reference clock restarts; every later video record of the
// group adds its whole-millisecond interval to the expected playing time, and the decode
// thread holds the next record back until the time measured since the key frame has caught
// up. A group that arrives late is decoded without waiting until it is back in step.
//
// The key frame is held for one frame interval (the last single-frame interval seen) like
// every other picture; restarting the clock without that wait would show the next picture a
// moment after the key frame whenever records are queued ahead (playback), so the key frame
// would all but vanish once per group. The first group after start has no interval yet.
//
// Playback at another speed divides every interval (and the key frame's hold) by it, so the
// stream time shown runs at that multiple of real time. The intervals are then the stamps'
// own, not whole milliseconds; at real time the figures are exactly those above.
//
// Used by the decode thread only. Times come in as arguments so tests control the clock.

#include <chrono>
#include <cstdint>
#include <thread>

namespace orvix {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // NTSC frames count the single-precision value nearest 33.3 ms, PAL frames 40 ms.
  static constexpr float kNtscFrameMs = 33.3f;
  static constexpr float kPalFrameMs = 40.0f;

  // A key frame: the group starts again at its time stamp.
  void KeyFrame(uint32_t timeStamp);
  // Any other video record. A time stamp earlier than the previous one (a recorder that
  // jumped back) restarts the group here instead of asking for an endless wait; so does one
  // more than a second after it (a recorder that jumped ahead), which would otherwise hold
  // every later picture of the group back by the jump, up to a minute each.
  void Frame(uint32_t timeStamp, uint32_t frameTicks, bool pal);

  // The longest step between two pictures of a group that is still paced: one second.
  static constexpr uint32_t kLongestStepTicks = 90000;
  static constexpr float kTicksPerMs = 90.0f;
  // After the record is decoded: restarts the reference at the group's first record,
  // otherwise sets how long to wait before the next record.
  void Measure(Clock::time_point now);
  // The same, knowing when the record arrived. A key frame that was already waiting when its
  // turn came (the pacing itself ran late: a wait that overslept, a busy machine) keeps the
  // clock of the group before it, so the new group catches up instead of carrying the
  // lateness on; restarting at every key frame would add each group's lateness to the delay
  // for good, and the record queue would grow with it. A key frame that arrived after its turn
  // (a late network, a recorder clock that runs slow) restarts the clock when it is decoded,
  // as without the arrival.
  //
  // In live video (`live`) the recorder sends each picture when it is taken, so a key frame
  // that was decoded more than half a frame interval after it arrived shows that the pictures
  // run behind the recorder: the clock restarts at its arrival, and the pictures queued behind
  // it are shown without waiting until they are back in step with their arrivals. Half an
  // interval stays clear of a key frame's decode and of waits that oversleep a little, so an
  // on-time stream is paced as before. Without that, a lag once taken on would stay: a late
  // key frame restarts the clock late and the on-time pictures behind it are held to it, and
  // a recorder whose clock runs fast sends PAL pictures a little more often than every 40 ms,
  // so the lag and the queue would grow for as long as the operator watches. During playback
  // the recorder sends ahead of the pace, and the arrival says nothing about it.
  void Measure(Clock::time_point now, Clock::time_point arrival, bool live = false);

  // A record that is not video (audio) is never waited for; the group's pacing goes on.
  void SkipWait() { waitMs_ = 0; }

  // The speed, in eighths of real time (8: real time), for the intervals from here on.
  void SetSpeed(uint32_t eighths) { speed_ = eighths > 0 ? static_cast<float>(eighths) / 8.0f : 1.0f; }
  // How far the last measured record was behind its due time, in milliseconds (0 when on time
  // or early).
  float lateMs() const { return lateMs_; }

  uint32_t waitMs() const { return waitMs_; }
  // When the next record is due by the group's clock, exactly (waitMs is in whole
  // milliseconds); meaningful after Measure.
  Clock::time_point nextDue() const {
    return reference_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float, std::milli>(expectedMs_));
  }
  uint32_t frameCount() const { return frameCount_; }
  float expectedMs() const { return expectedMs_; }
  // One picture's interval by the stamps, at real time (0 until two pictures in a row were seen).
  float frameMs() const { return lastFrameMs_; }

  // Milliseconds between two readings, as a 32-bit float after the division and again after
  // the multiplication.
  static float ElapsedMs(Clock::time_point start, Clock::time_point now);

 private:
  // The group's clock runs from `reference`; the wait is what is left of the key frame's hold.
  void RestartAt(Clock::time_point reference, Clock::time_point now);
  // The wait and the lateness, `elapsed` ms into the group's clock.
  void WaitFor(float elapsed);

  uint32_t frameCount_ = 0;
  uint32_t baseStamp_ = 0;
  float expectedMs_ = 0;
  uint32_t waitMs_ = 0;
  float lateMs_ = 0;
  float speed_ = 1.0f;
  uint32_t lastIntervalMs_ = 0;  // the last interval of exactly one frame, whole milliseconds
  float lastFrameMs_ = 0;        // and as its stamps give it
  bool groupBefore_ = false;     // the key frame follows a group whose clock it may keep
  float keyDueMs_ = 0;           // when that group's clock had the key frame due
  Clock::time_point reference_{};
};

// Waits until `ms` milliseconds have passed (at most 65,535), sleeping what is left in slices
// of at most kPaceSliceMs; returns early when `keepWaiting` turns false (the thread was told to
// stop), which is looked at before every slice. A wait of 0 returns after one reading of the
// clock. One sleep per slice rather than one per millisecond: a 33 ms wait costs four wake-ups
// instead of thirty-three, and ends just after its target instead of up to a millisecond late.
inline constexpr uint32_t kMaxPaceWaitMs = 65535;
inline constexpr float kPaceSliceMs = 10.0f;

// The same for a wait that is not whole milliseconds.
template <typename KeepWaiting>
void PaceWaitMs(float ms, KeepWaiting keepWaiting) {
  const auto start = FramePacer::Clock::now();
  const float target = ms < static_cast<float>(kMaxPaceWaitMs) ? ms : static_cast<float>(kMaxPaceWaitMs);
  for (;;) {
    const float elapsed = FramePacer::ElapsedMs(start, FramePacer::Clock::now());
    if (!(elapsed < target) || !keepWaiting()) return;
    const float left = target - elapsed;
    std::this_thread::sleep_for(std::chrono::duration<float, std::milli>(left < kPaceSliceMs ? left : kPaceSliceMs));
  }
}

// Waits until `until`, sleeping all but the last `spinMs` and staying awake through those, so
// the wait ends on time even where a sleeping thread is woken late. Awake without yielding:
// a thread that yields goes behind the others ready to run and may wait a whole turn of
// theirs. Returns early when `keepWaiting` turns false.
template <typename KeepWaiting>
void PaceWaitUntil(FramePacer::Clock::time_point until, float spinMs, KeepWaiting keepWaiting) {
  const float sleepMs = FramePacer::ElapsedMs(FramePacer::Clock::now(), until) - spinMs;
  if (sleepMs > 0) PaceWaitMs(sleepMs, keepWaiting);
  while (FramePacer::Clock::now() < until && keepWaiting()) {
  }
}

template <typename KeepWaiting>
void PaceWait(uint32_t ms, KeepWaiting keepWaiting) {
  PaceWaitMs(static_cast<float>(ms < kMaxPaceWaitMs ? ms : kMaxPaceWaitMs), keepWaiting);
}

}  // namespace orvix
