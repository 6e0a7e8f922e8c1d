#pragma once

#include <QIcon>

// The program's icon, drawn in code so that it is sharp at every size: a clipboard with
// a written page. The inactive form is greyed, so the tray shows when nothing is kept.
namespace AppIcon {

QIcon icon(bool active = true);

} // namespace AppIcon
