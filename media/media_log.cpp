#include "media/media_log.h"

extern "C" {
#include <libavutil/error.h>
}

// Only critical messages are shown unless the operator asks for more.
Q_LOGGING_CATEGORY(lcMedia, "orvix.media", QtCriticalMsg)

namespace orvix {

std::string AvErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

}  // namespace orvix
