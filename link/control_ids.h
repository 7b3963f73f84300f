/*
 * Compile-time integer constants: control ids in orvix::control, and in orvix::timer two timer
 * ids, two periods in milliseconds and a tick limit.
 */
#pragma once
// Ids of the form's controls and timers that the link acts on.

namespace orvix::control {

inline constexpr int kConnect = 20;
inline constexpr int kDisconnect = 21;
inline constexpr int kPlay = 26;
inline constexpr int kPause = 27;
inline constexpr int kTimeUp = 28;
inline constexpr int kTimeDown = 29;
inline constexpr int kSearchTime = 30;
inline constexpr int kAddressEdit = 1001;
inline constexpr int kPortEdit = 1002;
inline constexpr int kIdEdit = 1003;
inline constexpr int kPasswordEdit = 1004;
inline constexpr int kStatusText = 1022;
inline constexpr int kRecordedEndText = 1023;
inline constexpr int kRecordedStartText = 1024;

}  // namespace orvix::control

namespace orvix::timer {

// The timer ids 101 and 102 differ from every control id above, so one integer never names both a
// timer and a control.
inline constexpr int TIMER_PROGRESS = 101;
inline constexpr int TIMER_KEEPALIVE = 102;
inline constexpr int kProgressPeriodMs = 100;
inline constexpr int kKeepAlivePeriodMs = 30000;
inline constexpr int kProgressTickLimit = 600;

}  // namespace orvix::timer
