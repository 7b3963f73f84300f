/*
 * Maps recorder error codes to the fixed status texts shown to the operator.
 */
#include "wire/error_codes.h"

namespace orvix {

const char* ErrorCodeText(uint16_t code) {
  switch (code) {
    case kErrUnauthorisedConnection: return "ERR UNAUTH CONN.";
    case kErrUnknownUser: return "ERR UNKNOWN USER.";
    case kErrWrongPassword: return "ERR WRONG PASSWORD.";
    case kErrConnectionFull: return "ERR CONNECTION FULL.";
    case kErrInvalidChannel: return "ERR NVALID CHANNEL.";
    case kErrUpdate: return "ERR UPDATE ERROR.";
    case kErrEndOfData: return "end of data.";
    case kErrCodecNoData: return "ERR CODEC NODATA";
    case kErrUnknown: return "ERR UNKNWON.";
  }
  return "ERR UNKNWON.";
}

}  // namespace orvix
