#pragma once

#include <QString>

class Prompter;

// Starting the program when the user logs in, through the XDG autostart entry
// autostartEntryPath() whose Exec is the program's full path.
// query: whether the autostart entry names this program path exactly (a hidden or
// disabled entry does not count). Otherwise set writes the entry (true) or clear removes
// it when present (true; false when there was none). A folder or file that cannot be
// written is reported through prompter and gives false.
bool StartWithWindows(bool set, bool query, const QString &programPath, Prompter &prompter);

// ${XDG_CONFIG_HOME:-~/.config}/autostart/tucklo.desktop
QString autostartEntryPath();
