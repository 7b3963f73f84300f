#pragma once
// Every status text and hint the operator reads, exactly as the form shows it, and the one
// mapping from the recorder control's status outcomes to them. Header only: the command-line
// tools print the same words without the form.

#include <cstdio>
#include <string>

#include "link/stream_state.h"
#include "session/control_outcome.h"
#include "wire/error_codes.h"

namespace orvix::status {

inline constexpr const char* kPleaseWait = "PLEASE WAIT...";
inline constexpr const char* kConnectionSuccess = "CONNECTION SUCCESS";
inline constexpr const char* kConnectionFailure = "CONNECTION FAILURE";
inline constexpr const char* kDisconnected = "DISCONNECTED";
inline constexpr const char* kSuccess = "SUCCESS";
inline constexpr const char* kSearchStreamError = "SEARCH STREAM ERROR.";
inline constexpr const char* kVideoDecoderFailure = "VIDEO DECODER FAILURE";
inline constexpr const char* kPictureTooLarge = "PICTURE TOO LARGE";
// A jump stopped at the recording's first or last moment.
inline constexpr const char* kRecordingStart = "START OF RECORDING";
inline constexpr const char* kRecordingEnd = "END OF RECORDING";
// Pictures are due but none has been shown for the watchdog's limit.
inline constexpr const char* kNoVideo = "NO VIDEO";
// The countdown to the next retry of a lost link, in whole seconds.
inline constexpr const char* kReconnectingInFormat = "RECONNECTING IN %lld S";
// The end of an export or a recording, once its file is finished.
inline constexpr const char* kExportDone = "EXPORT DONE";
inline constexpr const char* kExportFailed = "EXPORT FAILED";

// Hints of the Connect command, shown in a message box.
inline constexpr const char* kInsertAddress = "Insert IP address";
inline constexpr const char* kInsertId = "Insert ID";
inline constexpr const char* kInsertPort = "Insert port number";

inline std::string Text(const outcome::Status& s) {
  switch (s.word) {
    case StatusWord::kPleaseWait: return kPleaseWait;
    case StatusWord::kConnectionSuccess: return kConnectionSuccess;
    case StatusWord::kConnectionFailure: return kConnectionFailure;
    case StatusWord::kDisconnected: return kDisconnected;
    case StatusWord::kSuccess: return kSuccess;
    case StatusWord::kSearchStreamError: return kSearchStreamError;
    case StatusWord::kRecorderError: return ErrorCodeText(s.errorCode);
    case StatusWord::kReconnecting: {
      char text[48];
      std::snprintf(text, sizeof text, kReconnectingInFormat, s.seconds);
      return text;
    }
    case StatusWord::kNoDecoder: return kVideoDecoderFailure;
    case StatusWord::kPictureTooLarge: return kPictureTooLarge;
    case StatusWord::kRecordingStart: return kRecordingStart;
    case StatusWord::kRecordingEnd: return kRecordingEnd;
  }
  return {};
}

inline const char* Hint(ConnectProblem problem) {
  switch (problem) {
    case ConnectProblem::kNoAddress: return kInsertAddress;
    case ConnectProblem::kNoId: return kInsertId;
    case ConnectProblem::kBadPort: return kInsertPort;
  }
  return "";
}

// The playback speed over the video: "2x" .. "16x", "1/2x" .. "1/8x", and nothing at real
// time; backward "-1x" and "-2x".
inline std::string SpeedText(uint32_t eighths, bool reverse = false) {
  if (reverse) {
    std::string text(1, '-');
    text.append(eighths == kNormalSpeedEighths ? std::string("1x") : SpeedText(eighths));
    return text;
  }
  if (eighths == 0 || eighths == kNormalSpeedEighths) return "";
  if (eighths % kNormalSpeedEighths == 0) return std::to_string(eighths / kNormalSpeedEighths) + "x";
  if (kNormalSpeedEighths % eighths == 0) return "1/" + std::to_string(kNormalSpeedEighths / eighths) + "x";
  return std::to_string(eighths) + "/8x";
}

}  // namespace orvix::status
