/*
 * Adds up the sizes of the files below the data folder in one recursive walk, passing over files
 * by name or by the folder they lie in.
 */
#include "HistorySize.h"

#include "DataFolders.h"
#include "common/FileSizes.h"

#include <QDirIterator>
#include <QStringList>

namespace {

bool isMovedAside(const QString &fileName)
{
    return fileName.contains(QLatin1String(".damaged-"));
}

bool isUnfinished(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".partial"));
}

} // namespace

qint64 HistorySizeKB(const QString &dataFolder, qint64 bound)
{
    const QString settingsFolder = dataFolder + DataFolders::settingsSubfolder();
    // The closing "/" makes this a match on the whole folder name: a file under "Temp/" is left
    // out, while one under "Temporary/" still counts.
    const QStringList workingFolders{settingsFolder + QStringLiteral("Temp/"),
                                     settingsFolder + QStringLiteral("unziptoclip/")};
    const auto inWorkingFolder = [&](const QString &path) {
        for (const QString &folder : workingFolders) {
            if (path.startsWith(folder))
                return true;
        }
        return false;
    };

    qint64 sum = 0;
    QDirIterator files(dataFolder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        const QFileInfo &info = files.fileInfo();
        const QString name = info.fileName();
        if (isMovedAside(name) || isUnfinished(name) || inWorkingFolder(info.filePath()))
            continue;
        sum += FileSizeKB(info);
        // A stopped count is a partial sum that still exceeds the bound: with bound 100 and files
        // of 60, 50 and 30, the result is 110.
        if (bound > 0 && sum > bound)
            break;
    }
    return sum;
}
