#pragma once

#include <QString>
#include <QStringList>

class SourceApplications;

// Executable file name of the clipboard's owner, or the program's own executable name
// when there is no owner or its process is gone.
QString ClipboardOwnerApp(SourceApplications &sources);
// Title of the window in front, trimmed of blanks and control characters.
QString ForegroundWindowCaption(SourceApplications &sources);
// False when the application matches an entry of the exclusion list (case-insensitive
// regular expressions over the entries' file-name parts), or when an entry is not a
// valid pattern.
bool IsAppAllowed(const QString &applicationName, const QStringList &appsNotToStore);
