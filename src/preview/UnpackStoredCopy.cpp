#include "UnpackStoredCopy.h"

#include "PreviewZip.h"

#include "store/DataFolders.h"
#include "store/ItemFiles.h"
#include "store/ItemRecord.h"

#include <QFileInfo>

QString UnpackStoredCopy(const ItemRecord &item, const DataFolders &folders, bool emptyFirst,
                         const std::atomic_bool &cancelled)
{
    const QString temp = folders.tempFolder;
    if (emptyFirst)
        EmptyFolder(temp, false);
    if (!isSafeStoredName(item.caption))
        return temp;
    UnpackLimits limits;
    limits.cancelled = &cancelled;
    const QString data = folders.dataFolder;
    if (item.contentType == ctFolder) {
        const QString archive = data + zippedFolderName(item.caption);
        if (QFileInfo(archive).isFile())
            UnpackZipArchive(archive, temp + item.caption, limits);
    } else {
        const QString archive = data + zippedFileName(item.caption);
        if (QFileInfo(archive).isFile())
            UnpackZipArchive(archive, temp, limits);
    }
    return temp;
}
