#include "StoredCopy.h"

#include "preview/PreviewZip.h"

#include "capture/ZipFolder.h"
#include "common/TuckloError.h"
#include "store/ItemFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The plain form when it exists, else the archive; the archive first under zipped storage.
StoredCopy choose(StoredCopy::Kind kind, const QString &plain, bool plainExists, const QString &archive,
                  bool archiveExists, bool zipFolder)
{
    if (!plainExists && !archiveExists)
        return {};
    const bool useArchive = archiveExists && (zipFolder || !plainExists);
    return useArchive ? StoredCopy{kind, QString(), archive} : StoredCopy{kind, plain, QString()};
}

} // namespace

StoredCopy StoredCopy::find(const QString &dataFolder, const QString &caption, bool zipFolder)
{
    if (!isSafeStoredName(caption))
        return {};
    const QString plain = dataFolder + caption;
    const QFileInfo plainInfo(plain);
    const QString fileArchive = dataFolder + zippedFileName(caption);
    const bool fileArchiveExists = QFileInfo(fileArchive).isFile();
    if (plainInfo.isFile() || fileArchiveExists)
        return choose(Kind::File, plain, plainInfo.isFile(), fileArchive, fileArchiveExists, zipFolder);
    const QString folderArchive = dataFolder + zippedFolderName(caption);
    return choose(Kind::Folder, plain, plainInfo.isDir(), folderArchive, QFileInfo(folderArchive).isFile(), zipFolder);
}

QString StoredCopy::unpackedInto(const QString &targetFolder, const QString &caption, bool emptyTarget) const
{
    if (!packed())
        return plainPath;
    if (!isSafeStoredName(caption))
        throw TuckloError(QStringLiteral("\"%1\" is not a file name.").arg(caption));
    if (emptyTarget)
        EmptyFolder(targetFolder, false);
    if (!QDir().mkpath(targetFolder))
        throw TuckloError(QStringLiteral("Cannot create the folder %1.").arg(targetFolder));
    const QString target = targetFolder + caption;
    if (kind == Kind::Folder) {
        UnpackZipArchive(archivePath, target);
        if (!QFileInfo(target).isDir())
            QDir().mkpath(target); // an archive of an empty folder holds no entries
    } else {
        ExtractArchiveEntry(archivePath, caption, target);
    }
    return target;
}
