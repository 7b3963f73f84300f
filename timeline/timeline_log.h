#pragma once
// The timeline's diagnostic log: a recording map or bookmarks file that cannot be read or
// saved. Quiet by default; QT_LOGGING_RULES="orvix.timeline=true" or the programs' --verbose
// turn it on.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTimeline)
