/*
 * Refuses the program's own folders by exact text comparison, so the caller must add the trailing
 * slash first.
 */
#include "WatchedFolderChoice.h"

#include "store/DataFolders.h"

bool mayWatchFolder(const QString &pathWithSlash, const DataFolders &folders)
{
    for (const QString &own :
         {folders.dataFolder, folders.settingsFolder, folders.versionsFolder, folders.tempFolder}) {
        if (pathWithSlash == own)
            return false;
    }
    return true;
}
