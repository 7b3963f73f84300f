#pragma once
// The session's diagnostic log: the recorder control's changes of state, a link given up or
// tried again, an export's end. Quiet by default; QT_LOGGING_RULES="orvix.session=true" or
// the programs' --verbose turn it on.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSession)
