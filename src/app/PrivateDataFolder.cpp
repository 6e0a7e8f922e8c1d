/*
 * Takes group and other permissions off the data folder, off four more folders with the files
 * directly in them, and off the stored copies of the table's items. A failure is logged and the
 * work goes on. closeDataFolderToOthers returns the state it found, so a second call after a
 * successful one gives false.
 */
#include "PrivateDataFolder.h"

#include "common/Logging.h"
#include "common/PrivateFiles.h"
#include "store/ItemFiles.h"
#include "store/ItemTable.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

bool isOpenToOthers(const QString &path)
{
    // A path that stat() cannot read counts as not open. Mode 0750 gives true because of its group
    // bits, 0700 gives false.
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0;
}

void closeToOthers(const QString &path, LinkHandling links)
{
    if (!removeOthersAccess(path, links))
        qCWarning(lcApp).noquote() << "Cannot take other users' access off a file of the data folder:"
                                   << QString::fromLocal8Bit(std::strerror(errno));
}

void closeFolderAndFilesToOthers(const QString &folder)
{
    closeToOthers(folder, LinkHandling::Follow);
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // The name is appended as it is, so the folder path must end in a slash. Links among the files
    // are skipped, while the folder itself may be one.
    for (const QString &name : files)
        closeToOthers(folder + name, LinkHandling::Skip);
}

} // namespace

bool closeDataFolderToOthers(const DataFolders &folders)
{
    // Read before the next line changes the mode, or the answer would be lost.
    const bool wasOpen = isOpenToOthers(folders.dataFolder);
    closeToOthers(folders.dataFolder, LinkHandling::Follow);
    for (const QString &folder :
         {folders.settingsFolder, folders.tempFolder, folders.versionsFolder, folders.unzipFolder})
        closeFolderAndFilesToOthers(folder);
    return wasOpen;
}

void closeStoredCopiesToOthers(const DataFolders &folders, const ItemTable &table)
{
    int failures = 0;
    for (const ItemRecord &row : table.rows()) {
        if (!RemoveOthersAccessToItemFiles(folders.dataFolder, row.contentType, row.caption))
            ++failures;
    }
    if (failures > 0)
        qCWarning(lcApp) << "Cannot take other users' access off the stored copies of" << failures << "items";
}
