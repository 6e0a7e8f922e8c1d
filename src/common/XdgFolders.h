#pragma once

#include <QString>

// An XDG base folder: the absolute path the variable (XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_STATE_HOME...) names, or the home folder + belowHome ("/.config") when it is unset,
// empty or relative, as the base-directory rules say. Cleaned, without a trailing "/".
QString XdgBaseFolder(const char *variable, const QString &belowHome);
