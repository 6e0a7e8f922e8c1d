#pragma once

#include <QString>

// Writes a launcher for the program into the user's desktop folder, named after the
// executable with ".desktop" appended ("tucklo" gives "tucklo.desktop"). A file of that
// name that already exists is left untouched and the result is false. The launcher is
// executable and, where the desktop keeps such a mark, trusted. Failures are logged, not
// shown; the result says whether the launcher was written.
bool CreateDesktopShortcut(const QString &programPath);

// The folder XDG_DESKTOP_DIR names in ${XDG_CONFIG_HOME:-~/.config}/user-dirs.dirs, else
// ~/Desktop. No trailing "/".
QString desktopFolder();

// The pieces of a launcher file the program writes, shared with the log-in entry.
namespace LauncherText {

// The Exec value that starts programPath: quoted when the path holds blanks or reserved
// characters, and escaped for the desktop-entry file, so that reading it back gives
// the path unchanged.
QString execValue(const QString &programPath);
// A plain string value (Path, Name) escaped for the desktop-entry file.
QString escapedValue(const QString &text);
// The Icon value: the theme name "tucklo" when the program is installed beside its
// theme icon and the desktop looks there; the installed icon's absolute path when it is
// installed elsewhere; otherwise the absolute path of a PNG drawn into
// ${XDG_DATA_HOME:-~/.local/share}/icons/hicolor/128x128/apps/ (empty when it cannot be
// written).
QString iconValue(const QString &programPath);

} // namespace LauncherText
