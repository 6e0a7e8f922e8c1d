/*
 * Keeps the grid's layout bytes in one scrambled file; saving and loading share the path function
 * and mirror each other with scrambled() and unscrambled().
 */
#include "GridLayoutFile.h"

#include "common/AtomicFile.h"
#include "common/Crypt.h"
#include "common/TuckloError.h"

#include <QFile>
#include <QFileInfo>

QString gridLayoutFilePath(const QString &settingsFolder)
{
    return settingsFolder + QStringLiteral("DataLayout.stm");
}

void SaveGridLayout(const QString &settingsFolder, const QByteArray &layoutBytes)
{
    writeFileAtomically(gridLayoutFilePath(settingsFolder), scrambled(layoutBytes));
}

std::optional<QByteArray> LoadGridLayout(const QString &settingsFolder)
{
    const QString path = gridLayoutFilePath(settingsFolder);
    // A missing file is no error but a normal state, as before the first save.
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const QByteArray stored = readWholeFile(path);
    return unscrambled(stored);
}
