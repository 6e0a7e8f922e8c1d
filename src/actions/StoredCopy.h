#pragma once

#include "capture/StoredCopyLocation.h"

#include <QString>

// An item's stored copy (see StoredCopyLocation), and a plain path to it for those who
// read it.
struct StoredCopy : StoredCopyLocation
{
    static StoredCopy find(const QString &dataFolder, const QString &caption, bool zipFolder)
    {
        return {StoredCopyLocation::find(dataFolder, caption, zipFolder)};
    }

    // A plain path to the copy: the copy itself, or the archive unpacked below
    // targetFolder as targetFolder + caption (a file archive gives its one entry; a folder
    // archive its tree, without entries whose names could leave the folder). The target
    // folder is emptied first when emptyTarget is set. Throws TuckloError when the
    // archive cannot be read or holds no such file.
    QString unpackedInto(const QString &targetFolder, const QString &caption, bool emptyTarget) const;
};
