#pragma once

#include <QString>
#include <QStringList>

class SourceApplications;

// Executable file name of the clipboard's owner; when there is no owner or its process
// cannot be found, that of the application in front; the program's own executable name
// when neither is known.
QString ClipboardOwnerApp(SourceApplications &sources);
// Title of the window in front, trimmed of blanks and control characters.
QString ForegroundWindowCaption(SourceApplications &sources);
// False when the application matches an entry of the exclusion list: the file-name part
// of each entry (after its last "/", "\\" or ":") is a case-insensitive regular
// expression searched anywhere in the name; entries made of blanks are passed over.
// Entries are tried in order; reaching one that is not a valid pattern throws TuckloError
// naming it, so the capture pass fails and is retried.
bool IsAppAllowed(const QString &applicationName, const QStringList &appsNotToStore);
