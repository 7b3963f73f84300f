#include "timeline/timeline_log.h"

// Only critical messages are shown unless the operator asks for more.
Q_LOGGING_CATEGORY(lcTimeline, "orvix.timeline", QtCriticalMsg)
