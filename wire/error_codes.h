#pragma once
// Recorder error codes carried by RSP_ERROR and the texts the operator sees for them.

#include <cstdint>

namespace orvix {

enum RecorderErrorCode : uint16_t {
  kErrUnauthorisedConnection = 1,
  kErrUnknownUser = 2,
  kErrWrongPassword = 3,
  kErrConnectionFull = 4,
  kErrInvalidChannel = 5,
  kErrUpdate = 6,
  kErrEndOfData = 7,
  kErrCodecNoData = 8,
  kErrUnknown = 255,
};

// The status text of a recorder error code. A code the recorder may invent later has no
// text of its own; it is shown as the recorder's own "unknown" error.
const char* ErrorCodeText(uint16_t code);

}  // namespace orvix
