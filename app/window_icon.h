#pragma once
// The viewer's icon for its window and task bar: the desktop's installed "orvix" icon, or the
// same picture drawn here where no icon theme has it (a build tree, a desktop without one).

#include <QIcon>

namespace orvix {

QIcon ViewerIcon();

}  // namespace orvix
