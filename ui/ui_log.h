#pragma once
// The form's diagnostic log: what the form could not do without the operator being told in the
// status line (a settings file that cannot be read or written, a skin library or picture that
// cannot be loaded). Quiet by default; QT_LOGGING_RULES="orvix.ui=true" or --verbose turn it on.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUi)
