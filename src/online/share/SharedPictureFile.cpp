/*
 * Finds the stored copy of a picture and returns a path that can be uploaded, unpacking an
 * archived copy into the temporary folder when it is not there yet. Each failure is logged and
 * gives an empty path.
 */
#include "SharedPictureFile.h"

#include "capture/StoredCopyLocation.h"
#include "capture/ZipFolder.h"
#include "common/Logging.h"
#include "common/TuckloError.h"
#include "store/DataFolders.h"

#include <QDir>
#include <QFileInfo>

QString SharedPictureFile(const DataFolders &folders, bool zipFolder, const QString &caption)
{
    const StoredCopyLocation copy = StoredCopyLocation::find(folders.dataFolder, caption, zipFolder);
    if (copy.kind != StoredCopyLocation::Kind::File) {
        qCWarning(lcOnline) << "A picture item to share has no stored copy";
        return {};
    }
    if (!copy.packed())
        return copy.plainPath;
    // Joined without a separator, so tempFolder must end with one.
    const QString unpacked = folders.tempFolder + caption;
    // An existing file is reused by its name alone, without opening the archive.
    if (QFileInfo(unpacked).isFile())
        return unpacked;
    try {
        QDir().mkpath(folders.tempFolder);
        ExtractArchiveEntry(copy.archivePath, caption, unpacked);
        return unpacked;
    } catch (const TuckloError &) {
        // Its message names the stored file, which the log never does.
        qCWarning(lcOnline) << "A zipped picture to share could not be unpacked";
        return {};
    }
}
