#pragma once
// The link's diagnostic log: every error the link drops (a socket error, a refused or lost
// connection, a message it cannot frame) is told here once, with its cause. Quiet by
// default; QT_LOGGING_RULES="orvix.link=true" or the programs' --verbose turn it on.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLink)
