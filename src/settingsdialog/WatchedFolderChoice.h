#pragma once

#include <QString>

struct DataFolders;

// Whether a folder the user picked may be watched: the program's own folders (data,
// settings, versions and temporary) are refused, since a capture there would capture the
// program's own writes.
bool mayWatchFolder(const QString &pathWithSlash, const DataFolders &folders);
