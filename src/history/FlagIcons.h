#pragma once

#include <QIcon>

// The small icons the grid views show for a protected item, a favourite and a set
// reminder, drawn in code so that they look the same on every desktop.
namespace FlagIcons {

QIcon protectedIcon();
QIcon favoriteIcon();
QIcon reminderIcon();

} // namespace FlagIcons
