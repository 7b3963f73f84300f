#include "link/link_log.h"

// Only critical messages are shown unless the operator asks for more.
Q_LOGGING_CATEGORY(lcLink, "orvix.link", QtCriticalMsg)
