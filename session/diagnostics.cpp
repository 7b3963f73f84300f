#include "session/diagnostics.h"

#include <QLoggingCategory>

namespace orvix {

void EnableVerboseDiagnostics() {
  // QT_LOGGING_RULES, when set, still has the last word: it is applied after these rules.
  QLoggingCategory::setFilterRules(QStringLiteral("orvix.*=true"));
}

}  // namespace orvix
