#pragma once
// The programs' diagnostic log. Each layer tells the errors it drops to a category of its own
// (orvix.link, orvix.media, orvix.render, orvix.session, orvix.ui), quiet by default.
// QT_LOGGING_RULES turns single categories on (QT_LOGGING_RULES="orvix.link=true"); --verbose
// turns on all of them.

namespace orvix {

// Every orvix.* category, at every level, from here on (the programs' --verbose).
void EnableVerboseDiagnostics();

}  // namespace orvix
