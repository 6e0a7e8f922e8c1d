/*
 * Builds the plain path and the archive paths for a caption, asks the disk which of them exist,
 * and lets choose() settle on one by the zip setting.
 */
#include "StoredCopyLocation.h"

#include "store/ItemFiles.h"

#include <QFileInfo>

namespace {

// The plain form when it exists, else the archive; the archive first under zipped storage.
StoredCopyLocation choose(StoredCopyLocation::Kind kind, const QString &plain, bool plainExists, const QString &archive,
                          bool archiveExists, bool zipFolder)
{
    if (!plainExists && !archiveExists)
        return {};
    // The setting decides only when both forms exist. With just an archive on the disk, it is used
    // even if zipFolder is false.
    const bool useArchive = archiveExists && (zipFolder || !plainExists);
    return useArchive ? StoredCopyLocation{kind, QString(), archive} : StoredCopyLocation{kind, plain, QString()};
}

} // namespace

StoredCopyLocation StoredCopyLocation::find(const QString &dataFolder, const QString &caption, bool zipFolder)
{
    if (!isSafeStoredName(caption))
        return {};
    const QString plain = dataFolder + caption;
    const QFileInfo plainInfo(plain);
    const QString fileArchive = dataFolder + zippedFileName(caption);
    const bool fileArchiveExists = QFileInfo(fileArchive).isFile();
    // A file in either form ends the search, so a folder of the same caption is not considered
    // beside it.
    if (plainInfo.isFile() || fileArchiveExists)
        return choose(Kind::File, plain, plainInfo.isFile(), fileArchive, fileArchiveExists, zipFolder);
    const QString folderArchive = dataFolder + zippedFolderName(caption);
    return choose(Kind::Folder, plain, plainInfo.isDir(), folderArchive, QFileInfo(folderArchive).isFile(), zipFolder);
}
