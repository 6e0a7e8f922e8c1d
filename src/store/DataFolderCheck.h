#pragma once

#include <QString>
#include <optional>

#include <sys/types.h>

// A data folder must be a folder of the user's own, wherever a symbolic link leads it: never
// the root of the file system, the home folder itself or a folder of the system, never a
// folder another user owns. The program writes nothing before the check has passed.

// What the check looks at: where the folder really lies and who owns it.
struct DataFolderFacts
{
    QString realPath; // absolute, links resolved, without a trailing "/" (except "/" itself)
    uid_t owner = 0;
};

// Why a folder with these facts cannot be the data folder of the user with this uid and
// (real) home folder, or nothing when it can.
std::optional<QString> dataFolderRefusal(const DataFolderFacts &folder, uid_t user, const QString &realHome);

// Checks the folder as it is on disk, writing nothing. A folder still to be made is judged
// by where it will lie (below its nearest existing parent) and as the user's own.
std::optional<QString> checkDataFolder(const QString &path);
