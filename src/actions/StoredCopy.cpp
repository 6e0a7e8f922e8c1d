/*
 * Gives readers a plain path to a stored copy: an unpacked copy is returned where it lies, a
 * packed one is first extracted below the target folder.
 */
#include "StoredCopy.h"

#include "preview/PreviewZip.h"

#include "capture/ZipFolder.h"
#include "common/TuckloError.h"
#include "store/ItemFiles.h"

#include <QDir>
#include <QFileInfo>

QString StoredCopy::unpackedInto(const QString &targetFolder, const QString &caption, bool emptyTarget) const
{
    if (!packed())
        return plainPath;
    // The caption becomes part of a path, so it is checked before the folder is emptied or written
    // to.
    if (!isSafeStoredName(caption))
        throw TuckloError(QStringLiteral("\"%1\" is not a file name.").arg(caption));
    if (emptyTarget)
        EmptyFolder(targetFolder, false);
    if (!QDir().mkpath(targetFolder))
        throw TuckloError(QStringLiteral("Cannot create the folder %1.").arg(targetFolder));
    // Joined without a separator, so targetFolder must end with "/".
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
