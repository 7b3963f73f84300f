#pragma once
// The display's diagnostic log: a frame the display refuses is told here with why (once, and
// again only when the reason changes), and so is memory it could not get for its frame buffer
// or its off-screen picture. Quiet by default; QT_LOGGING_RULES="orvix.render=true" turns it
// on.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcRender)
