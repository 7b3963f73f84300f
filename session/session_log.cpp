#include "session/session_log.h"

// Only critical messages are shown unless the operator asks for more.
Q_LOGGING_CATEGORY(lcSession, "orvix.session", QtCriticalMsg)
