#pragma once
// Every text the link shows the operator, exactly as the operator sees it.

namespace orvix::status {

inline constexpr const char* kPleaseWait = "PLEASE WAIT...";
inline constexpr const char* kConnectionSuccess = "CONNECTION SUCCESS";
inline constexpr const char* kConnectionFailure = "CONNECTION FAILURE";
inline constexpr const char* kDisconnected = "DISCONNECTED";
inline constexpr const char* kSuccess = "SUCCESS";
inline constexpr const char* kSearchStreamError = "SEARCH STREAM ERROR.";
// Pictures are due but none has been shown for the watchdog's limit.
inline constexpr const char* kNoVideo = "NO VIDEO";
// The countdown to the next retry of a lost link, in whole seconds.
inline constexpr const char* kReconnectingInFormat = "RECONNECTING IN %lld S";

// Hints of the Connect command, shown in a message box.
inline constexpr const char* kInsertAddress = "Insert IP address";
inline constexpr const char* kInsertId = "Insert ID";
inline constexpr const char* kInsertPort = "Insert port number";

}  // namespace orvix::status
