/*
 * Looks up where an item's stored copy lies and, when it is packed, unpacks it into the temporary
 * folder. The answer is the folder to look in, not the path of the copy itself.
 */
#include "UnpackStoredCopy.h"

#include "PreviewZip.h"

#include "capture/StoredCopyLocation.h"
#include "store/DataFolders.h"
#include "store/ItemFiles.h"
#include "store/ItemRecord.h"

namespace {

StoredCopyLocation locate(const ItemRecord &item, const QString &dataFolder, bool zipFolder)
{
    if (item.contentType != ctFolder && !isFileLike(item.contentType))
        return {};
    return StoredCopyLocation::find(dataFolder, item.caption, zipFolder);
}

} // namespace

bool StoredCopyIsPacked(const ItemRecord &item, const QString &dataFolder, bool zipFolder)
{
    return locate(item, dataFolder, zipFolder).packed();
}

QString UnpackStoredCopy(const ItemRecord &item, const DataFolders &folders, bool zipFolder, bool emptyFirst,
                         const std::atomic_bool &cancelled)
{
    const QString temp = folders.tempFolder;
    if (emptyFirst)
        EmptyFolder(temp, false);
    const StoredCopyLocation copy = locate(item, folders.dataFolder, zipFolder);
    // An unpacked copy is used in place, from the data folder; without any copy the temporary
    // folder is answered.
    if (!copy.packed())
        return copy.exists() ? folders.dataFolder : temp;
    UnpackLimits limits;
    limits.cancelled = &cancelled;
    // A folder's entries go below a subfolder named after the caption. The names are simply
    // joined, so temp must end with a separator.
    if (copy.kind == StoredCopyLocation::Kind::Folder)
        UnpackZipArchive(copy.archivePath, temp + item.caption, limits);
    else
        UnpackZipArchive(copy.archivePath, temp, limits);
    return temp;
}
